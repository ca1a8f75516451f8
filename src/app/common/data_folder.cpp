#include "data_folder.h"

#include <QCoreApplication>
#include <QDir>

QString programDataFolder() {
    const QString executableDir = QCoreApplication::applicationDirPath();
    // Decided by where the executable sits, not by whether the share folder
    // exists: an installed program must never fall back to looking in /usr/bin.
    const QString bin = QDir::cleanPath(QStringLiteral(VEVUZA_INSTALL_BINDIR));
    if (!executableDir.endsWith(u'/' + bin)) return executableDir;
    const QString prefix = executableDir.left(executableDir.size() - bin.size() - 1);
    return QDir::cleanPath(prefix + u'/' + QStringLiteral(VEVUZA_INSTALL_DATADIR));
}

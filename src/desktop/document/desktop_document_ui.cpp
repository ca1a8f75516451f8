#include "document/desktop_document_ui.h"

#include "document/text_files.h"

bool DesktopDocumentUi::readProgramFile(const QString &path, QStringList *lines, QString *error) {
    QByteArray bytes;
    if (!readWholeFile(path, &bytes, error)) return false;
    *lines = decodeProgramText(bytes);
    return true;
}

bool DesktopDocumentUi::saveProgramFile(const QString &path, const QStringList &lines,
                                        QString *error) {
    return saveFileAtomically(path, encodeProgramText(lines), error);
}

bool DesktopDocumentUi::saveDocumentFile(const QString &path, const QByteArray &bytes,
                                         QString *error) {
    return saveFileAtomically(path, bytes, error);
}

#pragma once
// The document commands' file access on the desktop, for every DocumentUi that
// reads and writes real files (the window and the tests driving it).

#include "document/document_state.h"

class DesktopDocumentUi : public DocumentUi {
public:
    bool readProgramFile(const QString &path, QStringList *lines, QString *error) override;
    bool saveProgramFile(const QString &path, const QStringList &lines, QString *error) override;
    bool saveDocumentFile(const QString &path, const QByteArray &bytes, QString *error) override;
};

#pragma once
// The document commands' questions and dialogs as real message boxes and file
// dialogs.

#include "document/document_state.h"

class QWidget;

class WindowDocumentUi : public DocumentUi {
public:
    explicit WindowDocumentUi(QWidget *parent) : m_parent(parent) {}
    Answer askSaveChanges(const QString &text, const QString &title) override;
    QString chooseDocumentToOpen() override;
    QString chooseDocumentToSave() override;
    QString chooseProgramToOpen() override;
    QString chooseProgramToSave() override;
    void showError(const QString &message) override;
    void showNotice(const QString &message) override;

private:
    QString openFile(const QString &filter);
    QString saveFile(const QString &filter, const QString &suffix);
    QWidget *m_parent;
};

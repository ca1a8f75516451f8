#pragma once
// The document commands' questions and dialogs as real message boxes and file
// dialogs.

#include "document/document_state.h"

#include <QString>

#include <memory>

class QSettings;
class QWidget;

class WindowDocumentUi : public DocumentUi {
public:
    // The dialogs start in the folder last used, kept in `settings` (the
    // window's preferences when none is given).
    explicit WindowDocumentUi(QWidget *parent, QSettings *settings = nullptr);
    ~WindowDocumentUi() override;
    Answer askSaveChanges(const std::string &text, const std::string &title) override;
    std::string chooseDocumentToOpen() override;
    std::string chooseDocumentToSave() override;
    std::string chooseProgramToOpen() override;
    std::string chooseProgramToSave() override;
    void showError(const std::string &message) override;
    void showNotice(const std::string &message) override;

private:
    QString openFile(const QString &filter);
    QString saveFile(const QString &filter, const QString &suffix);
    QWidget *m_parent;
    std::unique_ptr<QSettings> m_ownSettings;
    QSettings *m_settings;
};

#pragma once
// The document commands' questions and dialogs as real message boxes and file
// dialogs.

#include "document/desktop_document_ui.h"

#include <memory>

class QSettings;
class QWidget;

class WindowDocumentUi : public DesktopDocumentUi {
public:
    // The dialogs start in the folder last used, kept in `settings` (the
    // window's preferences when none is given).
    explicit WindowDocumentUi(QWidget *parent, QSettings *settings = nullptr);
    ~WindowDocumentUi() override;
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
    std::unique_ptr<QSettings> m_ownSettings;
    QSettings *m_settings;
};

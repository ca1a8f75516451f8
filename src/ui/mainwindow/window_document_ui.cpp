/*
 * Asks the user for decisions and file names and reports errors on behalf of the document
 * commands. Each chooser pairs one of the two filters with openFile or saveFile, which start in a
 * folder taken from the settings and record the accepted path there. Answers go back as standard
 * strings, an empty one meaning that nothing was chosen. Errors and notices pass through the
 * reason translator first, while the save question is shown in the wording it is given.
 */
#include "mainwindow/window_document_ui.h"

#include "mainwindow/chinese_reasons.h"
#include "mainwindow/dialog_folders.h"
#include "qt_core_types.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

namespace {
const QString documentFilter = QStringLiteral("单片机仿真文件(*.dps)");
const QString programFilter = QStringLiteral("VAREDUD文件文本格式(*.txt)");
} // namespace

// A caller's settings object is only borrowed; without one, the preferences opened here are owned
// and freed with this object. m_settings reads m_ownSettings, so the header must keep declaring
// m_ownSettings first.
WindowDocumentUi::WindowDocumentUi(QWidget *parent, QSettings *settings)
    : m_parent(parent), m_ownSettings(settings ? nullptr : dialog_folders::openPreferences()),
      m_settings(settings ? settings : m_ownSettings.get()) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the
// complete type to delete it.
WindowDocumentUi::~WindowDocumentUi() = default;

DocumentUi::Answer WindowDocumentUi::askSaveChanges(const std::string &text,
                                                    const std::string &title) {
    QMessageBox box(QMessageBox::Warning, qtText(title),
                    qtText(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::NoButton, m_parent);
    QPushButton *yes = box.addButton(QStringLiteral("是"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("否"), QMessageBox::NoRole);
    QPushButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    // Escape and the window's close button count as a click on cancel, so leaving the box never
    // reads as No.
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

QString WindowDocumentUi::openFile(const QString &filter) {
    QFileDialog d(m_parent, QString(),
                  dialog_folders::startFolder(*m_settings, dialog_folders::Purpose::Open), filter);
    d.setAcceptMode(QFileDialog::AcceptOpen);
    // The shipped examples one click away, whatever folder the dialog starts in.
    const QString examples = dialog_folders::examplesFolder(QCoreApplication::applicationDirPath());
    if (!examples.isEmpty()) d.setSidebarUrls(d.sidebarUrls() << QUrl::fromLocalFile(examples));
    d.setFileMode(QFileDialog::ExistingFile);
    d.setOption(QFileDialog::ReadOnly, false);
    // A cancelled dialog gives an empty string and leaves the remembered folder as it was.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    dialog_folders::remember(*m_settings, d.selectedFiles().first());
    return d.selectedFiles().first();
}

QString WindowDocumentUi::saveFile(const QString &filter, const QString &suffix) {
    QFileDialog d(m_parent, QString(),
                  dialog_folders::startFolder(*m_settings, dialog_folders::Purpose::Save), filter);
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setFileMode(QFileDialog::AnyFile);
    // With suffix "dps", a typed name "test" comes back as "test.dps".
    d.setDefaultSuffix(suffix); // the dialog asks before overwriting by default
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
    dialog_folders::remember(*m_settings, d.selectedFiles().first());
    return d.selectedFiles().first();
}

std::string WindowDocumentUi::chooseDocumentToOpen() {
    return stdText(openFile(documentFilter));
}
std::string WindowDocumentUi::chooseDocumentToSave() {
    return stdText(saveFile(documentFilter, QStringLiteral("dps")));
}
std::string WindowDocumentUi::chooseProgramToOpen() {
    return stdText(openFile(programFilter));
}
std::string WindowDocumentUi::chooseProgramToSave() {
    return stdText(saveFile(programFilter, QStringLiteral("txt")));
}

void WindowDocumentUi::showError(const std::string &message) {
    QMessageBox::critical(m_parent, qtText(DocumentState::applicationTitle()),
                          chinese_reasons::translate(qtText(message)));
}

void WindowDocumentUi::showNotice(const std::string &message) {
    QMessageBox::information(m_parent, qtText(DocumentState::applicationTitle()),
                             chinese_reasons::translate(qtText(message)));
}

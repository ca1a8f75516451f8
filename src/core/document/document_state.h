#pragma once
// The document state of the main window without its widgets: the current
// document file, the snapshot, the modified test, the save-changes question and
// the New, Open, Save, Save As and close flows, plus the program text buttons.
// Dialogs, questions and message boxes come through DocumentUi, so the window
// fills them with real dialogs and tests answer them; the caption is state that
// the window shows.

#include "document/dps_writer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class Simulator;

class DocumentUi {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~DocumentUi() = default;

    // The warning box with "是" (default), "否" and "取消" (also Esc).
    virtual Answer askSaveChanges(const QString &text, const QString &title) = 0;
    // The file dialogs; an empty path means the user cancelled.
    virtual QString chooseDocumentToOpen() = 0; // OpenDialog1
    virtual QString chooseDocumentToSave() = 0; // the save-as file dialog
    virtual QString chooseProgramToOpen() = 0;  // OpenDialog2
    virtual QString chooseProgramToSave() = 0;  // SaveDialog2
    // The application's standard error box.
    virtual void showError(const QString &message) = 0;
    // Something the user should know about a command that went through.
    virtual void showNotice(const QString &message) = 0;
    // The front end's files: whole reads, atomic saves, program text coding.
    virtual bool readProgramFile(const QString &path, QStringList *lines, QString *error) = 0;
    virtual bool saveProgramFile(const QString &path, const QStringList &lines, QString *error) = 0;
    virtual bool saveDocumentFile(const QString &path, const QByteArray &bytes, QString *error) = 0;
};

// The program editor as the document commands see it.
class EditorText {
public:
    virtual ~EditorText() = default;
    virtual QStringList lines() const = 0;
    virtual void setLines(const QStringList &lines) = 0;
    virtual void clear() = 0;
    // Typed since the text was last read from or written to a file (or
    // cleared); such a program is asked about before it is thrown away.
    virtual bool modified() const { return false; }
    virtual void setModified(bool) {}
};

class DocumentState {
public:
    DocumentState(Simulator &sim, EditorText &editor, DocumentUi &ui);

    static QString applicationTitle();
    static QString saveChangesTitle();
    // The extension from the last dot of the file name, compared ignoring case.
    static bool hasDocumentExtension(const QString &path);

    const QString &currentFile() const { return m_currentFile; }
    const QString &caption() const { return m_caption; }
    // The result of the last modified test.
    bool modified() const { return m_modified; }
    const QByteArray &snapshot() const { return m_snapshot; }
    const XmlDeclaration &fileDeclaration() const { return m_fileDeclaration; }
    std::function<void()> onCaptionChanged;
    // After the program text was read from or written to a file in full.
    std::function<void()> onProgramFileDone;
    // After the circuit was replaced by New, Open or closing: what was done to
    // the old one (its edit history) no longer applies.
    std::function<void()> onCircuitReplaced;

    // ---- building blocks
    // Writes the circuit afresh and compares it with the snapshot; stores and
    // returns the result.
    bool modifiedTest();
    void takeSnapshot();
    void setCurrentFile(const QString &path);
    void discardCircuit();
    // The save-changes question for the circuit alone.
    QString saveChangesText() const;
    // The one question before work is thrown away, naming what would be lost.
    QString saveChangesText(bool circuit, bool program) const;
    // Whether the editor holds a program that was never saved as it stands.
    bool programAtRisk() const;
    // True to go on, false to stop. Yes saves what is at risk; when nothing
    // was written (a dialog cancelled, a write that failed) it stops, so an
    // answer to keep the work never ends in losing it.
    bool askToSave();

    // ---- the commands
    enum class SaveResult { Written, NotWritten, Failed };
    void newDocument();
    // True when a document was loaded.
    bool openDocument();
    SaveResult saveDocument();
    SaveResult saveDocumentAs();
    // True when the window may close.
    bool closeQuery();
    void openProgramText();
    SaveResult saveProgramText();

    // Open without the question and the dialog: load, and on success make `path`
    // the current document. False (after the error box) when the document was
    // refused; the circuit, file name, caption, editor, snapshot and a running
    // program are then left exactly as they were.
    bool loadFrom(const QString &path);
    // The program text into the editor without the dialog; false (after the
    // error box) when it cannot be read.
    bool loadProgramFrom(const QString &path);
    SaveResult saveTo(const QString &path);

private:
    bool circuitAtRisk();
    void programFileDone();
    void clearEditorAndMessages();
    // Ends a running program at once, as a served stop does, so it never goes on
    // running against the circuit that replaces its own.
    void endRun();
    void replaceCircuit();

    Simulator &m_sim;
    EditorText &m_editor;
    DocumentUi &m_ui;
    QString m_currentFile;
    QString m_caption;
    bool m_modified = false;
    QByteArray m_snapshot;
    XmlDeclaration m_fileDeclaration;
};

#pragma once
// The document state of the main window without its widgets: the current
// document file, the snapshot, the modified test, the save-changes question and
// the New, Open, Save, Save As and close flows, plus the program text buttons.
// Dialogs, questions and message boxes come through DocumentUi, so the window
// fills them with real dialogs and tests answer them; files are reached only
// through DocumentFiles, which the front end fills with its own file access.
// The caption is state that the window shows.

#include "base/observers.h"
#include "document/dps_writer.h"

#include <functional>
#include <string>
#include <vector>

class Simulator;

// What the document commands need of the file system.
class DocumentFiles {
public:
    virtual ~DocumentFiles() = default;
    virtual bool exists(const std::string &path) = 0;
    // The whole file; false with the system's own message in `error`.
    virtual bool read(const std::string &path, std::string *bytes, std::string *error) = 0;
    // Replaces the file whole, or leaves the previous one as it was and returns
    // false with the system's own message in `error`.
    virtual bool writeAtomically(const std::string &path, const std::string &bytes,
                                 std::string *error) = 0;
    // A program file's bytes as editor lines, and editor lines as a file's bytes.
    virtual std::vector<std::string> decodeProgram(const std::string &bytes) = 0;
    virtual std::string encodeProgram(const std::vector<std::string> &lines) = 0;
};

class DocumentUi {
public:
    enum class Answer { Yes, No, Cancel };
    virtual ~DocumentUi() = default;

    // The warning box with "是" (default), "否" and "取消" (also Esc).
    virtual Answer askSaveChanges(const std::string &text, const std::string &title) = 0;
    // The file dialogs; an empty path means the user cancelled.
    virtual std::string chooseDocumentToOpen() = 0; // OpenDialog1
    virtual std::string chooseDocumentToSave() = 0; // the save-as file dialog
    virtual std::string chooseProgramToOpen() = 0;  // OpenDialog2
    virtual std::string chooseProgramToSave() = 0;  // SaveDialog2
    // The application's standard error box.
    virtual void showError(const std::string &message) = 0;
    // Something the user should know about a command that went through.
    virtual void showNotice(const std::string &message) = 0;
};

// The program editor as the document commands see it.
class EditorText {
public:
    virtual ~EditorText() = default;
    virtual std::vector<std::string> lines() const = 0;
    virtual void setLines(const std::vector<std::string> &lines) = 0;
    virtual void clear() = 0;
    // Typed since the text was last read from or written to a file (or
    // cleared); such a program is asked about before it is thrown away.
    virtual bool modified() const { return false; }
    virtual void setModified(bool) {}
};

class DocumentState {
public:
    DocumentState(Simulator &sim, EditorText &editor, DocumentUi &ui, DocumentFiles &files);

    static std::string applicationTitle();
    static std::string saveChangesTitle();
    // The file name of a path: what follows its last '/' or '\\'.
    static std::string fileNameOf(const std::string &path);
    // The extension from the last dot of the file name, compared ignoring case.
    static bool hasDocumentExtension(const std::string &path);

    const std::string &currentFile() const { return m_currentFile; }
    const std::string &caption() const { return m_caption; }
    // The result of the last modified test.
    bool modified() const { return m_modified; }
    const std::string &snapshot() const { return m_snapshot; }
    const XmlDeclaration &fileDeclaration() const { return m_fileDeclaration; }
    Observers<> captionChanged;
    // After the program text was read from or written to a file in full.
    Observers<> programFileDone;
    // After the circuit was replaced by New, Open or closing: what was done to
    // the old one (its edit history) no longer applies.
    Observers<> circuitReplaced;

    // ---- building blocks
    // Writes the circuit afresh and compares it with the snapshot; stores and
    // returns the result.
    bool modifiedTest();
    void takeSnapshot();
    void setCurrentFile(const std::string &path);
    void discardCircuit();
    // The save-changes question for the circuit alone.
    std::string saveChangesText() const;
    // The one question before work is thrown away, naming what would be lost.
    std::string saveChangesText(bool circuit, bool program) const;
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
    bool loadFrom(const std::string &path);
    // The program text into the editor without the dialog; false (after the
    // error box) when it cannot be read.
    bool loadProgramFrom(const std::string &path);
    SaveResult saveTo(const std::string &path);

private:
    bool circuitAtRisk();
    void finishProgramFile();
    void clearEditorAndMessages();
    // Ends a running program at once, as a served stop does, so it never goes on
    // running against the circuit that replaces its own.
    void endRun();
    void replaceCircuit();

    Simulator &m_sim;
    EditorText &m_editor;
    DocumentUi &m_ui;
    DocumentFiles &m_files;
    std::string m_currentFile;
    std::string m_caption;
    bool m_modified = false;
    std::string m_snapshot;
    XmlDeclaration m_fileDeclaration;
};

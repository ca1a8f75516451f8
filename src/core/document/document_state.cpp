/*
 * Runs the document commands of the main window and guards against losing unsaved work. New, Open
 * and close first pass through askToSave, which checks the circuit against a text snapshot and the
 * program against the editor's modified flag. After that the circuit is replaced, the file name,
 * caption and editor are updated, a new snapshot is taken and observers are told last, so they see
 * a finished state. Saving moves the snapshot forward after the file has been written. Program
 * text has its own dialogs and its own completion notice.
 */
#include "document/document_state.h"

#include "base/text.h"
#include "document/dps_reader.h"
#include "sim/simulator.h"

#include <fmt/format.h>

#include <algorithm>

// The four collaborators are held by reference and must outlive this object.
DocumentState::DocumentState(Simulator &sim, EditorText &editor, DocumentUi &ui,
                             DocumentFiles &files)
    : m_sim(sim), m_editor(editor), m_ui(ui), m_files(files), m_caption(applicationTitle()),
      // Before the first snapshot an empty document object holds only its declaration.
      m_snapshot(declarationLine(XmlDeclaration())) {}

std::string DocumentState::applicationTitle() {
    return "云岫单片机仿真 V2.0版";
}

std::string DocumentState::saveChangesTitle() {
    return "系统提示";
}

// Both separators count, so "C:\a/b.dps" gives "b.dps". A path ending in a separator gives an
// empty name.
std::string DocumentState::fileNameOf(const std::string &path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The dot is sought in the file name, not the whole path, so a folder called "x.dps" does not
// count. "LAMP.DPS" passes; "a.dps.txt" does not.
bool DocumentState::hasDocumentExtension(const std::string &path) {
    const std::string name = fileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && toLowerAscii(name.substr(dot)) == ".dps";
}

// Compares full document texts, so an edit that is undone to the same text counts as unmodified.
// Like takeSnapshot, it leaves out the file's own declaration; passing it in one place alone could
// make an untouched document look changed.
bool DocumentState::modifiedTest() {
    m_modified = writeDocument(m_sim.circuit()) != m_snapshot;
    return m_modified;
}

void DocumentState::takeSnapshot() {
    m_snapshot = writeDocument(m_sim.circuit());
}

// The caption is rebuilt before the notification, so observers read the new one. An empty path
// gives the bare application title.
void DocumentState::setCurrentFile(const std::string &path) {
    m_currentFile = path;
    m_caption = path.empty() ? applicationTitle()
                             : fmt::format("{} - {}", applicationTitle(), fileNameOf(path));
    captionChanged.notify();
}

void DocumentState::discardCircuit() {
    Circuit &c = m_sim.circuit();
    c.removeAll();
    c.clearSlots();
}

// Does nothing when no program runs. A pending stop request is cleared first, because the run is
// finished right here.
void DocumentState::endRun() {
    RunState &run = m_sim.runState();
    if (!run.running) return;
    run.stopRequested = false;
    m_sim.finishRun();
}

// The run must end before the parts it works on are removed.
void DocumentState::replaceCircuit() {
    endRun();
    discardCircuit();
}

// The flag is reset after clearing, in case clearing itself marks the editor as changed.
void DocumentState::clearEditorAndMessages() {
    m_editor.clear();
    m_editor.setModified(false);
    m_sim.messages().clear();
}

std::string DocumentState::saveChangesText() const {
    // The comma and the question mark are ASCII on purpose.
    if (m_currentFile.empty()) return "单片机仿真文件的内容已经被更改,\r\n是否保存更改?";
    return fmt::format("单片机仿真文件{}的内容已经被更改,\r\n是否保存更改?", m_currentFile);
}

std::string DocumentState::saveChangesText(bool circuit, bool program) const {
    if (!program) return saveChangesText();
    if (!circuit) return "VAREDUD程序的内容已经被更改,\r\n是否保存更改?";
    return fmt::format("单片机仿真文件{}和VAREDUD程序的内容都已经被更改,\r\n是否保存更改?",
                       m_currentFile);
}

// The test runs before the empty check so that modified() is fresh in either case. A circuit
// without parts raises no question.
bool DocumentState::circuitAtRisk() {
    modifiedTest();
    if (m_sim.circuit().partCount() == 0) return false;
    // Without a file nothing was ever saved, so any part at all is worth asking
    // about, whatever the comparison says.
    return m_currentFile.empty() || m_modified;
}

// Text made up of blank lines alone is not worth asking about, even if it was typed.
bool DocumentState::programAtRisk() const {
    if (!m_editor.modified()) return false;
    const std::vector<std::string> lines = m_editor.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string &l) { return !trimmedView(l).empty(); });
}

// Both risks are worked out first so that one question can name them together. On Yes the circuit
// is saved before the program; if the program save is then cancelled the result is false, although
// the circuit file has already been written.
bool DocumentState::askToSave() {
    const bool circuit = circuitAtRisk();
    const bool program = programAtRisk();
    if (!circuit && !program) return true;
    switch (m_ui.askSaveChanges(saveChangesText(circuit, program), saveChangesTitle())) {
    case DocumentUi::Answer::Yes:
        if (circuit && saveDocument() != SaveResult::Written) return false;
        return !program || saveProgramText() == SaveResult::Written;
    case DocumentUi::Answer::No: return true;
    case DocumentUi::Answer::Cancel: return false;
    }
    // Reached only for a value outside the enum; stopping keeps the work.
    return false;
}

void DocumentState::newDocument() {
    if (!askToSave()) return;
    replaceCircuit();
    setCurrentFile({});
    m_modified = false;
    clearEditorAndMessages();
    takeSnapshot();
    circuitReplaced.notify();
}

bool DocumentState::openDocument() {
    if (!askToSave()) return false;
    const std::string path = m_ui.chooseDocumentToOpen();
    if (path.empty()) return false;
    // A wrong extension or a missing file ends the command without a message.
    if (!hasDocumentExtension(path) || !m_files.exists(path)) return false;
    return loadFrom(path);
}

bool DocumentState::loadFrom(const std::string &path) {
    std::string bytes, error;
    if (!m_files.read(path, &bytes, &error)) {
        m_ui.showError(documentRefusal(path, error));
        return false;
    }
    // The old circuit goes only once the new document is known to load, so a
    // refused file leaves nothing for the next save to overwrite the good one with.
    const DpsReadResult r =
        readDocument(bytes, m_sim.circuit(), path, [this] { replaceCircuit(); });
    // The callback passed above is what discards the old circuit, so on this path nothing of this
    // object's state has been changed.
    if (!r.ok()) {
        m_ui.showError(r.error);
        return false;
    }
    // Kept so that later saves write the document with the declaration it was read with.
    m_fileDeclaration = r.declaration;
    setCurrentFile(path);
    m_modified = false;
    clearEditorAndMessages();
    // Taken from the loaded circuit, not from the file's bytes, so differences in file layout do
    // not count as edits.
    takeSnapshot();
    circuitReplaced.notify();
    // Dropped wires do not make the load fail; the user is told once everything is in place.
    if (r.droppedWires > 0) m_ui.showNotice(r.notice());
    return true;
}

// The dialog appears only while there is no current file. Its path must already end in the
// document extension, since none is added here.
DocumentState::SaveResult DocumentState::saveDocument() {
    if (!m_currentFile.empty()) return saveTo(m_currentFile);
    const std::string path = m_ui.chooseDocumentToSave();
    if (path.empty() || !hasDocumentExtension(path)) return SaveResult::NotWritten;
    return saveTo(path);
}

DocumentState::SaveResult DocumentState::saveDocumentAs() {
    const std::string path = m_ui.chooseDocumentToSave();
    if (path.empty() || !hasDocumentExtension(path)) return SaveResult::NotWritten;
    return saveTo(path);
}

// On failure the file name, snapshot and modified flag stay as they were, so the work still counts
// as unsaved.
DocumentState::SaveResult DocumentState::saveTo(const std::string &path) {
    std::string error;
    if (!m_files.writeAtomically(path, writeDocument(m_sim.circuit(), m_fileDeclaration), &error)) {
        m_ui.showError(fmt::format("无法保存单片机仿真文件{}：\n{}", path, error));
        return SaveResult::Failed;
    }
    m_modified = false;
    setCurrentFile(path);
    takeSnapshot();
    return SaveResult::Written;
}

// Resets to an empty document just as New does, so a second call finds nothing at risk and asks
// nothing.
bool DocumentState::closeQuery() {
    if (!askToSave()) return false;
    replaceCircuit();
    setCurrentFile({});
    m_modified = false;
    clearEditorAndMessages();
    takeSnapshot();
    circuitReplaced.notify();
    return true;
}

void DocumentState::openProgramText() {
    // The text in the editor is replaced whole: unsaved typing is asked about.
    if (programAtRisk()) {
        switch (m_ui.askSaveChanges(saveChangesText(false, true), saveChangesTitle())) {
        case DocumentUi::Answer::Yes:
            // A cancelled or failed save stops here, before the typed text could be replaced.
            if (saveProgramText() != SaveResult::Written) return;
            break;
        case DocumentUi::Answer::No: break;
        case DocumentUi::Answer::Cancel: return;
        }
    }
    const std::string path = m_ui.chooseProgramToOpen();
    if (path.empty() || !m_files.exists(path)) return;
    loadProgramFrom(path);
}

bool DocumentState::loadProgramFrom(const std::string &path) {
    std::string bytes, error;
    if (!m_files.read(path, &bytes, &error)) {
        m_ui.showError(fmt::format("无法读取VAREDUD程序文件{}：\n{}", path, error));
        return false;
    }
    m_editor.setLines(m_files.decodeProgram(bytes));
    // Must follow setLines, which may itself mark the editor as changed.
    finishProgramFile();
    return true;
}

// Asks for a path each time, as no program file name is remembered.
DocumentState::SaveResult DocumentState::saveProgramText() {
    const std::string path = m_ui.chooseProgramToSave();
    if (path.empty()) return SaveResult::NotWritten;
    std::string error;
    if (!m_files.writeAtomically(path, m_files.encodeProgram(m_editor.lines()), &error)) {
        m_ui.showError(fmt::format("无法保存VAREDUD程序文件{}：\n{}", path, error));
        return SaveResult::Failed;
    }
    finishProgramFile();
    return SaveResult::Written;
}

// Shared by program load and save; the flag is cleared before observers are told, so they see an
// unmodified editor.
void DocumentState::finishProgramFile() {
    m_editor.setModified(false);
    programFileDone.notify();
}

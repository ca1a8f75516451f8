#include "document/document_state.h"

#include "document/dps_reader.h"
#include "sim/simulator.h"

#include <QFileInfo>

#include <algorithm>

DocumentState::DocumentState(Simulator &sim, EditorText &editor, DocumentUi &ui)
    : m_sim(sim), m_editor(editor), m_ui(ui), m_caption(applicationTitle()),
      // Before the first snapshot an empty document object holds only its declaration.
      m_snapshot(declarationLine(XmlDeclaration())) {}

QString DocumentState::applicationTitle() {
    return QStringLiteral("云岫单片机仿真 V2.0版");
}

QString DocumentState::saveChangesTitle() {
    return QStringLiteral("系统提示");
}

bool DocumentState::hasDocumentExtension(const QString &path) {
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && QStringView(name).mid(dot).compare(u".dps", Qt::CaseInsensitive) == 0;
}

bool DocumentState::modifiedTest() {
    m_modified = writeDocument(m_sim.circuit()) != m_snapshot;
    return m_modified;
}

void DocumentState::takeSnapshot() {
    m_snapshot = writeDocument(m_sim.circuit());
}

void DocumentState::setCurrentFile(const QString &path) {
    m_currentFile = path;
    m_caption = path.isEmpty()
                    ? applicationTitle()
                    : QStringLiteral("%1 - %2").arg(applicationTitle(), QFileInfo(path).fileName());
    if (onCaptionChanged) onCaptionChanged();
}

void DocumentState::discardCircuit() {
    Circuit &c = m_sim.circuit();
    c.removeAll();
    c.clearSlots();
}

void DocumentState::endRun() {
    RunState &run = m_sim.runState();
    if (!run.running) return;
    run.stopRequested = false;
    m_sim.FinishRun();
}

void DocumentState::replaceCircuit() {
    endRun();
    discardCircuit();
}

void DocumentState::clearEditorAndMessages() {
    m_editor.clear();
    m_editor.setModified(false);
    m_sim.messages().clear();
}

QString DocumentState::saveChangesText() const {
    // The comma and the question mark are ASCII on purpose.
    if (m_currentFile.isEmpty())
        return QStringLiteral("单片机仿真文件的内容已经被更改,\r\n是否保存更改?");
    return QStringLiteral("单片机仿真文件%1的内容已经被更改,\r\n是否保存更改?").arg(m_currentFile);
}

QString DocumentState::saveChangesText(bool circuit, bool program) const {
    if (!program) return saveChangesText();
    if (!circuit) return QStringLiteral("VAREDUD程序的内容已经被更改,\r\n是否保存更改?");
    return QStringLiteral("单片机仿真文件%1和VAREDUD程序的内容都已经被更改,\r\n是否保存更改?")
        .arg(m_currentFile);
}

bool DocumentState::circuitAtRisk() {
    modifiedTest();
    if (m_sim.circuit().partCount() == 0) return false;
    // Without a file nothing was ever saved, so any part at all is worth asking
    // about, whatever the comparison says.
    return m_currentFile.isEmpty() || m_modified;
}

bool DocumentState::programAtRisk() const {
    if (!m_editor.modified()) return false;
    const QStringList lines = m_editor.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString &l) { return !l.trimmed().isEmpty(); });
}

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
    return false;
}

void DocumentState::newDocument() {
    if (!askToSave()) return;
    replaceCircuit();
    setCurrentFile(QString());
    m_modified = false;
    clearEditorAndMessages();
    takeSnapshot();
    if (onCircuitReplaced) onCircuitReplaced();
}

bool DocumentState::openDocument() {
    if (!askToSave()) return false;
    const QString path = m_ui.chooseDocumentToOpen();
    if (path.isEmpty()) return false;
    if (!hasDocumentExtension(path) || !QFileInfo::exists(path)) return false;
    return loadFrom(path);
}

bool DocumentState::loadFrom(const QString &path) {
    // The old circuit goes only once the new document is known to load, so a
    // refused file leaves nothing for the next save to overwrite the good one with.
    const DpsReadResult r = loadDocument(path, m_sim.circuit(), [this] { replaceCircuit(); });
    if (!r.ok()) {
        m_ui.showError(r.error);
        return false;
    }
    m_fileDeclaration = r.declaration;
    setCurrentFile(path);
    m_modified = false;
    clearEditorAndMessages();
    takeSnapshot();
    if (onCircuitReplaced) onCircuitReplaced();
    if (r.droppedWires > 0) m_ui.showNotice(r.notice());
    return true;
}

DocumentState::SaveResult DocumentState::saveDocument() {
    if (!m_currentFile.isEmpty()) return saveTo(m_currentFile);
    const QString path = m_ui.chooseDocumentToSave();
    if (path.isEmpty() || !hasDocumentExtension(path)) return SaveResult::NotWritten;
    return saveTo(path);
}

DocumentState::SaveResult DocumentState::saveDocumentAs() {
    const QString path = m_ui.chooseDocumentToSave();
    if (path.isEmpty() || !hasDocumentExtension(path)) return SaveResult::NotWritten;
    return saveTo(path);
}

DocumentState::SaveResult DocumentState::saveTo(const QString &path) {
    QString error;
    if (!m_ui.saveDocumentFile(path, writeDocument(m_sim.circuit(), m_fileDeclaration), &error)) {
        m_ui.showError(QStringLiteral("无法保存单片机仿真文件%1：\n%2").arg(path, error));
        return SaveResult::Failed;
    }
    m_modified = false;
    setCurrentFile(path);
    takeSnapshot();
    return SaveResult::Written;
}

bool DocumentState::closeQuery() {
    if (!askToSave()) return false;
    replaceCircuit();
    setCurrentFile(QString());
    m_modified = false;
    clearEditorAndMessages();
    takeSnapshot();
    if (onCircuitReplaced) onCircuitReplaced();
    return true;
}

void DocumentState::openProgramText() {
    // The text in the editor is replaced whole: unsaved typing is asked about.
    if (programAtRisk()) {
        switch (m_ui.askSaveChanges(saveChangesText(false, true), saveChangesTitle())) {
        case DocumentUi::Answer::Yes:
            if (saveProgramText() != SaveResult::Written) return;
            break;
        case DocumentUi::Answer::No: break;
        case DocumentUi::Answer::Cancel: return;
        }
    }
    const QString path = m_ui.chooseProgramToOpen();
    if (path.isEmpty() || !QFileInfo::exists(path)) return;
    loadProgramFrom(path);
}

bool DocumentState::loadProgramFrom(const QString &path) {
    QStringList lines;
    QString error;
    if (!m_ui.readProgramFile(path, &lines, &error)) {
        m_ui.showError(QStringLiteral("无法读取VAREDUD程序文件%1：\n%2").arg(path, error));
        return false;
    }
    m_editor.setLines(lines);
    programFileDone();
    return true;
}

DocumentState::SaveResult DocumentState::saveProgramText() {
    const QString path = m_ui.chooseProgramToSave();
    if (path.isEmpty()) return SaveResult::NotWritten;
    QString error;
    if (!m_ui.saveProgramFile(path, m_editor.lines(), &error)) {
        m_ui.showError(QStringLiteral("无法保存VAREDUD程序文件%1：\n%2").arg(path, error));
        return SaveResult::Failed;
    }
    programFileDone();
    return SaveResult::Written;
}

void DocumentState::programFileDone() {
    m_editor.setModified(false);
    if (onProgramFileDone) onProgramFileDone();
}

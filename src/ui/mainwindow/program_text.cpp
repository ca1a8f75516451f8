/*
 * Passes text between the editor widget and the document commands, joining and splitting lines at
 * line breaks.
 */
#include "mainwindow/program_text.h"

#include "mainwindow/program_editor.h"
#include "qt_core_types.h"

QStringList ProgramText::programLines() const {
    QString text = m_editor->toPlainText();
    // Splitting an empty string would give one empty line.
    if (text.isEmpty()) return {};
    // Only one break is dropped: "A\n\n" still gives A and an empty line.
    if (text.endsWith(u'\n')) text.chop(1);
    return text.split(u'\n');
}

std::vector<std::string> ProgramText::lines() const {
    return stdTexts(programLines());
}

void ProgramText::setLines(const std::vector<std::string> &lines) {
    m_editor->setPlainText(qtTexts(lines).join(u'\n'));
}

void ProgramText::clear() {
    m_editor->clear();
}

bool ProgramText::modified() const {
    return m_editor->document()->isModified();
}

void ProgramText::setModified(bool modified) {
    m_editor->document()->setModified(modified);
}

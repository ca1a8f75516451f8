#pragma once
// The program editor's text as the document commands read and write it: lines
// of UTF-8, and the editor's modified flag.

#include "document/document_state.h"

#include <QStringList>

class ProgramEditor;

class ProgramText : public EditorText {
public:
    explicit ProgramText(ProgramEditor *editor) : m_editor(editor) {}

    // As a memo counts lines: an empty memo has none, and a final line break
    // opens no further line.
    QStringList programLines() const;

    std::vector<std::string> lines() const override;
    void setLines(const std::vector<std::string> &lines) override;
    void clear() override;
    bool modified() const override;
    void setModified(bool modified) override;

private:
    ProgramEditor *m_editor;
};

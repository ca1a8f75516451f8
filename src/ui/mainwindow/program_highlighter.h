#pragma once
// VAREDUD syntax colours: the line number, REM, the quotes, statement keywords
// and numbers inside them, and comment lines (those not starting with a digit).

#include <QSyntaxHighlighter>

class ProgramHighlighter : public QSyntaxHighlighter {
public:
    explicit ProgramHighlighter(QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;
};

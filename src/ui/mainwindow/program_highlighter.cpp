/*
 * Colours each line on its own, carrying no state from one to the next. A line without a leading
 * number becomes a comment as a whole; otherwise the number and the second word are coloured
 * first, then the quoted part is located, its numbers and keywords are coloured, and whatever
 * follows it is a comment.
 */
#include "mainwindow/program_highlighter.h"

#include "basic/program_table.h"
#include "qt_core_types.h"

#include <QRegularExpression>

namespace {
QTextCharFormat makeFormat(const QColor &colour, bool bold = false, bool italic = false) {
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold) f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}
} // namespace

ProgramHighlighter::ProgramHighlighter(QTextDocument *document) : QSyntaxHighlighter(document) {}

void ProgramHighlighter::highlightBlock(const QString &raw) {
    static const QTextCharFormat comment = makeFormat(QColor(110, 120, 110), false, true);
    static const QTextCharFormat number = makeFormat(QColor(0, 90, 170), true);
    static const QTextCharFormat rem = makeFormat(QColor(140, 140, 140));
    static const QTextCharFormat quote = makeFormat(QColor(170, 90, 0), true);
    static const QTextCharFormat keyword = makeFormat(QColor(130, 0, 130), true);
    static const QTextCharFormat literal = makeFormat(QColor(0, 130, 60));
    // A sign is accepted, but a separator must follow the digits: a bare "10" does not match and
    // is coloured as a comment.
    static const QRegularExpression head(QStringLiteral("^[ \\t]*([+-]?[0-9]+)[ \\t;]+(\\S*)"));
    // The last alternative needs no word end: in PORTB0 the first one fails and this colours PORT
    // alone.
    static const QRegularExpression keywords(QStringLiteral(
        "\\b(?:END|GOTO|GOSUB|RETURN|IF|THEN|FOR|TO|NEXT|PRINT|WAIT|DDR[BCD]|PORT[BCD]|PIN[BCD]|"
        "LED|MOTOR|FD|BK|LT|RT|KEY|PLAY|VOICEX|CLOCK|SERVO[EX]|AND|OR|NOT|ADC[0-5]|HOUR|MINUTE|"
        "SECOND|SIN|COS|RANDOM|VAREDUD)\\b|\\b(?:DDR|PORT|PIN)(?=[BCD])"));
    static const QRegularExpression numbers(QStringLiteral("\\b(?:0x[0-9A-Fa-f]+|[0-9]+)\\b"));

    // Colours follow what the table will read, so a full-width line is
    // coloured as the program it becomes.
    const QString text = qtText(ProgramTable::foldFullWidth(stdText(raw)));
    // Offsets found in the folded text are applied to the raw line, so folding must keep the count
    // of UTF-16 units.
    const QRegularExpressionMatch m = head.match(text);
    if (!m.hasMatch()) {
        setFormat(0, int(text.size()), comment);
        return;
    }
    setFormat(int(m.capturedStart(1)), int(m.capturedLength(1)), number);
    setFormat(int(m.capturedStart(2)), int(m.capturedLength(2)), rem);
    const int open = int(text.indexOf(u'"', m.capturedEnd(2)));
    if (open < 0) return;
    // The table finds the closing quote in UTF-8; counted back in the line's own units.
    const std::string quoted = stdText(text.mid(open));
    // In 10 REM "FD 5" open is 7 and the closing quote is byte 5 of quoted, so close is 12.
    const int close =
        open + int(qtText(std::string_view(quoted).substr(0, ProgramTable::closingQuote(quoted, 0)))
                       .size());
    setFormat(open, 1, quote);
    // When close reaches the end of the text, no closing quote is coloured and the rest counts as
    // inside.
    if (close < text.size()) setFormat(close, 1, quote);
    const QString inside = text.mid(open + 1, close - open - 1);
    for (auto it = numbers.globalMatch(inside); it.hasNext();) {
        const auto n = it.next();
        setFormat(open + 1 + int(n.capturedStart()), int(n.capturedLength()), literal);
    }
    for (auto it = keywords.globalMatch(inside); it.hasNext();) {
        const auto k = it.next();
        setFormat(open + 1 + int(k.capturedStart()), int(k.capturedLength()), keyword);
    }
    if (close + 1 < text.size()) setFormat(close + 1, int(text.size()) - close - 1, comment);
}

/*
 * A plain text editor with a gutter that shows line numbers, breakpoints, findings and the line
 * that runs next. Edits reach followEdit(), which moves the breakpoints and, between
 * beginRunLines() and endRunLines(), the table that ties the lines of a started program to where
 * they stand now. The gutter widget forwards painting, clicks and tooltips to the editor, which
 * holds the state. Editor lines count from 1 and 0 stands for no line, while Qt's block numbers
 * count from 0.
 */
#include "mainwindow/program_editor.h"

#include "mainwindow/program_highlighter.h"
#include "qt_core_types.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>

#include <algorithm>

namespace {
const QColor GutterBack(240, 240, 240);
const QColor BreakpointRed(210, 40, 40);
const QColor CurrentBack(255, 236, 140);
const QColor ErrorMark(220, 30, 30);
const QColor WarningMark(230, 150, 0);

// Its top is that of the contents rectangle and the viewport has no top margin, so a y in the
// gutter can go straight to lineAtY().
class Gutter : public QWidget {
public:
    explicit Gutter(ProgramEditor *editor) : QWidget(editor), m_editor(editor) {
        setObjectName(QStringLiteral("programGutter"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return QSize(m_editor->gutterWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *e) override { m_editor->paintGutter(e); }
    void mousePressEvent(QMouseEvent *e) override {
        if (e->button() == Qt::LeftButton) m_editor->gutterPressed(e->position().toPoint());
    }
    bool event(QEvent *e) override {
        if (e->type() == QEvent::ToolTip) {
            auto *help = static_cast<QHelpEvent *>(e);
            // Below the last line lineAtY() gives 0, which has no findings, so the hint text
            // appears there.
            const QString text = m_editor->findingsAt(m_editor->lineAtY(help->pos().y()));
            QToolTip::showText(help->globalPos(),
                               text.isEmpty() ? QStringLiteral("单击行号设置或取消断点") : text,
                               this);
            return true;
        }
        return QWidget::event(e);
    }

private:
    ProgramEditor *m_editor;
};
} // namespace

ProgramEditor::ProgramEditor(QWidget *parent)
    : QPlainTextEdit(parent), m_gutter(new Gutter(this)),
      m_highlighter(new ProgramHighlighter(document())) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { updateGutterWidth(); });
    connect(this, &QPlainTextEdit::updateRequest, this,
            [this](const QRect &r, int dy) { updateGutter(r, dy); });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                // Replacing text (a new program, a paste over a selection) keeps
                // the breakpoints on their line numbers.
                if (removed > 0 && added > 0) {
                    // The count is still taken, or the next edit would see this one's line
                    // difference as its own.
                    m_blockCount = blockCount();
                    return;
                }
                followEdit(position);
            });
    updateGutterWidth();
}

void ProgramEditor::followEdit(int position) {
    // A breakpoint belongs to its line of text: lines added or removed above
    // it move it, and it goes with its line when that line is deleted. The
    // lines a running program was started from move alike.
    const int count = blockCount();
    const int delta = count - m_blockCount;
    m_blockCount = count;
    if (delta == 0) return;
    const QTextBlock block = document()->findBlock(position);
    const int line = block.blockNumber() + 1;
    // Typing a line break at the very start of a line pushes that line down.
    const int firstMoved = delta > 0 && position == block.position() ? line : line + 1;
    // Where line `b` is now; 0 when its line was removed.
    auto shifted = [&](int b) {
        if (b <= 0 || b < firstMoved) return b;
        if (delta > 0) return b + delta;
        return b > line - delta ? b + delta : 0;
    };
    for (int &l : m_runLines) l = shifted(l);
    if (m_breakpoints.empty()) return;
    std::set<int> moved;
    for (int b : m_breakpoints)
        if (const int now = shifted(b); now > 0) moved.insert(now);
    if (moved == m_breakpoints) return;
    m_breakpoints = moved;
    m_gutter->update();
    if (onBreakpointsMoved) onBreakpointsMoved(m_breakpoints);
}

// Index i holds where line i + 1 of the started program is now, so at first each line maps to
// itself. Call it while the text is still the one being run; followEdit() updates the entries from
// then on.
void ProgramEditor::beginRunLines() {
    m_runLines.resize(std::size_t(blockCount()));
    for (std::size_t i = 0; i < m_runLines.size(); ++i) m_runLines[i] = int(i) + 1;
    m_runLinesActive = true;
}

void ProgramEditor::endRunLines() {
    m_runLines.clear();
    m_runLinesActive = false;
}

// Without a run the number passes through unchanged. During one, the result is 0 for a line that
// was deleted or that the program did not have.
int ProgramEditor::lineNowOf(int runLine) const {
    if (!m_runLinesActive) return runLine;
    if (runLine <= 0 || runLine > int(m_runLines.size())) return 0;
    return m_runLines[std::size_t(runLine - 1)];
}

int ProgramEditor::runLineOf(int lineNow) const {
    if (!m_runLinesActive) return lineNow;
    const auto at = std::find(m_runLines.begin(), m_runLines.end(), lineNow);
    return lineNow > 0 && at != m_runLines.end() ? int(at - m_runLines.begin()) + 1 : 0;
}

// Breakpoints on lines added since the start have no run line and are left out.
std::set<int> ProgramEditor::breakpointsInRunLines() const {
    std::set<int> out;
    for (int b : m_breakpoints)
        if (const int r = runLineOf(b); r > 0) out.insert(r);
    return out;
}

int ProgramEditor::gutterWidth() const {
    int digits = 2;
    // Two digits are the minimum: 99 lines give 2, 100 give 3 and 1000 give 4.
    for (int n = std::max(1, blockCount()); n >= 100; n /= 10) ++digits;
    // A breakpoint dot, the digits, and a mark for the checker.
    return 14 + fontMetrics().horizontalAdvance(u'9') * digits + 10;
}

void ProgramEditor::updateGutterWidth() {
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

void ProgramEditor::updateGutter(const QRect &rect, int dy) {
    // A scroll shifts the pixels already drawn, so only the uncovered strip needs painting;
    // otherwise just the changed rows are repainted.
    if (dy)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
}

void ProgramEditor::resizeEvent(QResizeEvent *e) {
    QPlainTextEdit::resizeEvent(e);
    const QRect cr = contentsRect();
    m_gutter->setGeometry(QRect(cr.left(), cr.top(), gutterWidth(), cr.height()));
}

// Walks from the first visible block to the bottom of the repainted area, so the cost depends on
// the rows shown, not on the program's length.
void ProgramEditor::paintGutter(QPaintEvent *e) {
    QPainter p(m_gutter);
    p.fillRect(e->rect(), GutterBack);
    p.setRenderHint(QPainter::Antialiasing);
    const int w = m_gutter->width();
    const int h = fontMetrics().height();
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= e->rect().bottom()) {
        const int line = block.blockNumber() + 1;
        if (block.isVisible() && top + h >= e->rect().top()) {
            if (line == m_current) p.fillRect(0, top, w, h, CurrentBack);
            if (m_breakpoints.count(line)) {
                p.setPen(Qt::NoPen);
                p.setBrush(BreakpointRed);
                const int d = std::min(10, h - 4);
                p.drawEllipse(QRectF(2, top + (h - d) / 2.0, d, d));
            }
            p.setPen(QColor(120, 120, 120));
            // Leaves 14 pixels on the left for the dot and 10 on the right for the marks, matching
            // the sum in gutterWidth().
            p.drawText(QRect(14, top, w - 24, h), Qt::AlignRight | Qt::AlignVCenter,
                       QString::number(line));
            if (const auto f = m_findings.find(line); f != m_findings.end()) {
                p.fillRect(w - 6, top + 1, 4, h - 2,
                           f->second.first == FindingSeverity::Error ? ErrorMark : WarningMark);
            }
            if (line == m_current) {
                // The arrow of the line that runs next.
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(40, 120, 40));
                const double cy = top + h / 2.0;
                const QPointF arrow[3] = {{w - 10.0, cy - 4}, {w - 10.0, cy + 4}, {w - 6.0, cy}};
                p.drawPolygon(arrow, 3);
            }
        }
        block = block.next();
        top += qRound(blockBoundingRect(block).height());
    }
}

// Adds up block heights from the first visible block, so a wrapped line answers for all its rows.
// A y that falls on no line gives 0.
int ProgramEditor::lineAtY(int y) const {
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (y >= top && y < bottom) return block.blockNumber() + 1;
        top = bottom;
        block = block.next();
    }
    return 0;
}

QPoint ProgramEditor::gutterPointOf(int editorLine) const {
    const QTextBlock block = document()->findBlockByNumber(editorLine - 1);
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    return QPoint(m_gutter->width() / 2, int(r.center().y()));
}

void ProgramEditor::gutterPressed(const QPoint &p) {
    const int line = lineAtY(p.y());
    if (line > 0 && onGutterClicked) onGutterClicked(line);
}

// Replaces the set without calling onBreakpointsMoved, which reports moves caused by edits.
void ProgramEditor::setBreakpoints(const std::set<int> &editorLines) {
    m_breakpoints = editorLines;
    m_gutter->update();
}

void ProgramEditor::setCurrentLine(int editorLine, bool reveal) {
    if (editorLine == m_current) return;
    // Only the two lines repaint: a running program moves the highlight many
    // times a second, and a whole editor and gutter each time cost the running
    // window a visible share of a core.
    const int old = m_current;
    m_current = editorLine;
    updateSelections();
    updateGutterLine(old);
    updateGutterLine(editorLine);
    if (reveal && editorLine > 0) {
        // Scroll without moving the student's cursor.
        const QTextBlock block = document()->findBlockByNumber(editorLine - 1);
        const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
        if (r.top() < 0 || r.bottom() > viewport()->height()) {
            QTextCursor c(block);
            const QTextCursor keep = textCursor();
            setTextCursor(c);
            centerCursor();
            // Putting the old cursor back may scroll to make it visible, so the centred position
            // is saved and then set again.
            const int v = verticalScrollBar()->value();
            setTextCursor(keep);
            verticalScrollBar()->setValue(v);
        }
    }
}

void ProgramEditor::updateGutterLine(int editorLine) {
    if (editorLine <= 0) return;
    const QTextBlock block = document()->findBlockByNumber(editorLine - 1);
    if (!block.isValid()) return;
    const QRectF r = blockBoundingGeometry(block).translated(contentOffset());
    m_gutter->update(0, int(r.top()) - 1, m_gutter->width(), int(r.height()) + 2);
}

void ProgramEditor::setFindings(const std::vector<ProgramFinding> &findings) {
    m_findings.clear();
    for (const ProgramFinding &f : findings) {
        if (f.editorLine <= 0) continue;
        auto &entry = m_findings[f.editorLine];
        // The first finding sets the line's severity, and after that only an error changes it: a
        // warning, an error and a warning on one line give an error with three messages. The list
        // must be tested before the message is added.
        if (entry.second.isEmpty() || f.severity == FindingSeverity::Error)
            entry.first = f.severity;
        entry.second << qtText(f.message);
    }
    updateSelections();
    m_gutter->update();
}

QString ProgramEditor::findingsAt(int editorLine) const {
    const auto f = m_findings.find(editorLine);
    return f == m_findings.end() ? QString() : f->second.second.join(u'\n');
}

// setExtraSelections() replaces the whole list, so the findings and the current line are rebuilt
// together when either changes.
void ProgramEditor::updateSelections() {
    QList<QTextEdit::ExtraSelection> selections;
    for (const auto &[line, entry] : m_findings) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document()->findBlockByNumber(line - 1));
        s.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        s.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        s.format.setUnderlineColor(entry.first == FindingSeverity::Error ? ErrorMark : WarningMark);
        selections << s;
    }
    if (m_current > 0) {
        QTextEdit::ExtraSelection s;
        s.cursor = QTextCursor(document()->findBlockByNumber(m_current - 1));
        s.format.setBackground(CurrentBack);
        // The cursor selects nothing; this property alone stretches the background across the row.
        s.format.setProperty(QTextFormat::FullWidthSelection, true);
        selections.prepend(s);
    }
    setExtraSelections(selections);
}

bool ProgramEditor::viewportEvent(QEvent *e) {
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        // The nearest text position decides, so a point to the right of a line's end still finds
        // that line.
        const int line = cursorForPosition(help->pos()).blockNumber() + 1;
        const QString text = findingsAt(line);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QPlainTextEdit::viewportEvent(e);
}

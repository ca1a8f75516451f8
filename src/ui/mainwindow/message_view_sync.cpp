#include "mainwindow/message_view_sync.h"

#include "basic/message_pane.h"
#include "qt_core_types.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {
// The shape of the pane after `total` lines: its first lines, and where its
// newest lines start in the numbering since the clear.
struct PaneShape {
    qint64 head;
    qint64 firstTail;
    qint64 dropped;
    PaneShape(qint64 total, qint64 headLimit, qint64 tailLimit)
        : head(std::min(total, headLimit)), firstTail(std::max(headLimit, total - tailLimit)),
          dropped(std::max<qint64>(0, total - headLimit - tailLimit)) {}
    qint64 tailSize(qint64 total) const { return std::max<qint64>(0, total - firstTail); }
};
} // namespace

MessageViewSync::MessageViewSync(MessagePane &pane, QPlainTextEdit *view, QObject *parent)
    : QObject(parent), m_pane(pane), m_view(view) {
    // A read-only memo needs no undo, and its undo stack would keep every line
    // ever shown.
    m_view->setUndoRedoEnabled(false);
    m_timer.setSingleShot(true);
    m_timer.setInterval(FlushInterval);
    connect(&m_timer, &QTimer::timeout, this, &MessageViewSync::flush);
}

void MessageViewSync::attach() {
    m_pane.onAppend = [this](const std::string &) {
        if (!m_timer.isActive()) m_timer.start();
    };
    m_pane.onClear = [this] {
        m_timer.stop();
        m_shown = 0;
        m_view->clear();
    };
    m_view->clear();
    m_shown = 0;
    flush();
}

void MessageViewSync::rebuild() {
    m_view->setPlainText(qtTexts(m_pane.lines()).join(u'\n'));
    m_view->moveCursor(QTextCursor::End);
}

void MessageViewSync::flush() {
    m_timer.stop();
    const qint64 total = m_pane.appendedCount();
    if (total == m_shown) return;
    if (total < m_shown) { // cleared and refilled without telling us
        m_shown = total;
        rebuild();
        return;
    }
    const qint64 headLimit = m_pane.headLimit(), tailLimit = m_pane.tailLimit();
    const PaneShape before(m_shown, headLimit, tailLimit), after(total, headLimit, tailLimit);
    const qint64 tailBefore = before.tailSize(m_shown);
    // Lines of the memo's tail the pane has dropped since.
    const qint64 gone = std::min(after.firstTail, m_shown) - before.firstTail;
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    if (after.dropped > 0 && (m_shown <= headLimit || gone >= tailBefore)) {
        // Lines were dropped between head lines and tail lines both new to the
        // memo, or nothing of the memo's tail survives: at most once for each
        // tail's worth of lines.
        m_shown = total;
        rebuild();
        return;
    }

    QTextDocument *doc = m_view->document();
    QTextCursor c(doc);
    c.beginEditBlock();
    const int tailStart = int(before.head) + (before.dropped > 0 ? 1 : 0);
    if (gone > 0) {
        c.setPosition(doc->findBlockByNumber(tailStart).position());
        c.setPosition(doc->findBlockByNumber(tailStart + int(gone)).position(),
                      QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    if (after.dropped > 0) {
        const QString note = qtText(MessagePane::droppedNote(after.dropped));
        const QTextBlock at = doc->findBlockByNumber(int(before.head));
        c.setPosition(at.position());
        if (before.dropped > 0) {
            c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            c.insertText(note);
        } else {
            c.insertText(note + u'\n');
        }
    }
    QString added;
    for (qint64 n = m_shown; n < total; ++n) {
        if (n >= after.head && n < after.firstTail) continue; // dropped already
        if (!added.isEmpty() || m_shown > 0) added += u'\n';
        added += qtText(m_pane.lineAt(n));
    }
    c.movePosition(QTextCursor::End);
    c.insertText(added);
    c.endEditBlock();
    m_shown = total;
    if (atEnd) bar->setValue(bar->maximum());
}

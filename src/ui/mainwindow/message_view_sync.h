#pragma once
// Keeps the window's message memo equal to the core's message pane without ever
// rebuilding it: new lines are added in batches, and once the pane drops lines
// from the middle, the memo loses the same lines just after its head and its
// note line is rewritten. The memo never holds more lines than the pane.
//
// A program printing every few ticks would otherwise relayout the memo
// hundreds of times a second, so lines are gathered and shown together at most
// every FlushInterval milliseconds; flush() shows them at once where a test or
// the end of a run needs it.

#include <QObject>
#include <QTimer>

class MessagePane;
class QPlainTextEdit;

class MessageViewSync : public QObject {
    Q_OBJECT
public:
    static constexpr int FlushInterval = 50;

    MessageViewSync(MessagePane &pane, QPlainTextEdit *view, QObject *parent = nullptr);

    // Takes over the pane's callbacks and empties the memo.
    void attach();
    // Shows every line appended since the last flush.
    void flush();

private:
    void rebuild();

    MessagePane &m_pane;
    QPlainTextEdit *m_view;
    QTimer m_timer;
    // How many of the pane's lines (counted since its last clear) the memo
    // reflects.
    qint64 m_shown = 0;
};

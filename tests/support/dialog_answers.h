#pragma once
// Answers the window's questions (the wire style and delete dialogs) as a
// user's click would: each dialog shown is noted by its title and finished
// with `answer` once the event loop runs again. Header only.

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

class DialogAnswers : public QObject {
public:
    QStringList asked;     // titles, in the order shown
    int answer = 2;        // both dialogs' cancel
    bool answering = true; // false: the test answers itself

    void watch(QDialog *dialog) { dialog->installEventFilter(this); }
    // Lets a question raised by the last input be shown and answered, and
    // its window take the keys again.
    void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
        if (!m_window) return;
        // The platform hands the activation back to the window; offscreen,
        // the test does, once the question has gone.
        QTest::qWaitFor(
            [this] {
                if (!m_window || QApplication::activeModalWidget()) return false;
                if (QApplication::activeWindow() != m_window) m_window->activateWindow();
                return QApplication::activeWindow() == m_window;
            },
            3000);
        m_window = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override {
        if (e->type() == QEvent::Show) {
            QPointer<QDialog> d = static_cast<QDialog *>(watched);
            asked << d->windowTitle();
            m_window = d->parentWidget() ? d->parentWidget()->window() : nullptr;
            if (!answering) return false;
            QTimer::singleShot(0, this, [d, a = answer] {
                if (d && d->isVisible()) d->done(a);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

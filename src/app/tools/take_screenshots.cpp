// Takes the user guide's pictures from the real window, driven the way a
// student drives it: clicks on the window's own buttons, the program editor's
// gutter, the canvas and the scope's chart. Controls are found by their names
// and points from the model's own geometry, never from screen coordinates, so
// the pictures can be taken again after the layout changes. Ticks are run here
// at 1 ms each rather than by the wall clock, so every run draws the same state.
//
// Usage: vevuza_screenshots EXAMPLES_FOLDER OUTPUT_FOLDER
// Exit status 0 when every picture was written, 1 otherwise (what failed goes
// to standard error).

#include "canvas/canvas_view.h"
#include "dialogs/delete_part_dialog.h"
#include "dialogs/wire_style_dialog.h"
#include "instruments/scope_window.h"
#include "instruments/trace_plot.h"
#include "mainwindow/main_window.h"
#include "qt_core_types.h"
#include "render/render_style.h"
#include "window_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

QString g_examples, g_out;
int g_failures = 0;

void fail(const QString &what) {
    std::fprintf(stderr, "take_screenshots: %s\n", qPrintable(what));
    ++g_failures;
}

// One window as the program entry builds it, with its dialogs and both
// instrument windows, calibrated at once.
struct Session {
    MainWindow w;
    WireStyleDialog wireStyle{&w};
    DeletePartDialog deletePart{&w};
    OscilloscopeWindow scope{w.simulator()};
    AudioAnalyserWindow audio{w.simulator()};
    double now = 0.0;

    explicit Session(QSize size = QSize(828, 589)) {
        w.setSecondaryWindows(&wireStyle, &deletePart, &scope, &audio);
        w.resize(size);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w)) fail(QStringLiteral("the window never showed"));
        w.runControl().calibrationTimeout();
    }
    ~Session() {
        scope.hide();
        audio.hide();
        // Nothing to ask about when the window goes.
        w.simulator().stop();
        w.simulator().circuit().removeAll();
    }
    Simulator &sim() { return w.simulator(); }

    bool open(const QString &example) {
        const QString base = g_examples + u'/' + example;
        for (const char *ext : {".dps", ".txt"})
            if (!QFileInfo(base + QLatin1String(ext)).isFile()) {
                fail(QStringLiteral("no file %1%2").arg(base, QLatin1String(ext)));
                return false;
            }
        if (!w.document().loadFrom(stdText(base + QStringLiteral(".dps")))) {
            fail(QStringLiteral("cannot open %1.dps").arg(base));
            return false;
        }
        w.document().loadProgramFrom(stdText(base + QStringLiteral(".txt")));
        settle();
        return true;
    }
    // Lets timers, repaints and queued messages run, but no tick: those come
    // from advance() alone.
    void settle(int ms = 80) {
        frameTimer(w)->stop();
        QTest::qWait(ms);
        frameTimer(w)->stop();
    }
    void click(QWidget *widget, QPoint at = QPoint()) {
        if (!widget) return;
        if (at.isNull()) at = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(at));
        QTest::mouseMove(widget, at);
        QTest::mouseClick(widget, Qt::LeftButton, {}, at);
        settle(30);
    }
    // Runs n ticks of 1 ms, as a machine at 每秒 1000 拍 would.
    void advance(int n) {
        for (int i = 0; i < n; ++i) {
            now += 0.001;
            sim().tick(0.001, now);
        }
        w.debugger().refresh(true);
        scope.refresh();
        audio.refresh();
        settle();
    }
    // Ticks until `done` holds, at most `limit` of them.
    bool advanceUntil(const std::function<bool()> &done, int limit, const char *what) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            advance(1);
        }
        if (done()) return true;
        fail(QStringLiteral("gave up waiting for %1").arg(QLatin1String(what)));
        return false;
    }
    // The editor row (from 1) whose text starts with `prefix`; 0 when none.
    int editorRowOf(const QString &prefix) const {
        for (QTextBlock b = programEditor(w)->document()->firstBlock(); b.isValid(); b = b.next())
            if (b.text().startsWith(prefix)) return b.blockNumber() + 1;
        return 0;
    }
    Part *firstPart(PartClass cls) {
        for (const PartEntry &e : sim().circuit().parts())
            if (e.part->kind == cls) return e.part;
        return nullptr;
    }
    QPoint clientOf(const CanvasObject *o, int dx = 0, int dy = 0) {
        return qtPoint(sim().canvas().canvasToClient(Point(o->left() + dx, o->top() + dy)));
    }
    // Opens an instrument window by clicking its part's body, away from the pins.
    bool openInstrument(PartClass cls, ScopeWindow &window) {
        Part *part = firstPart(cls);
        if (!part) return false;
        click(canvasView(w)->viewport(), clientOf(part->body, part->width / 2, part->height / 3));
        for (int i = 0; i < 100 && !window.isVisible(); ++i) settle(20);
        if (!window.isVisible()) {
            fail(QStringLiteral("a click on the instrument did not open its window"));
            window.show();
        }
        settle();
        return true;
    }
    // The first `count` positions from `from` on where the first trace
    // crosses 0.5 going up (or down).
    std::vector<qint64> edges(const InstrumentTraces &t, qint64 from, bool rising, int count) {
        std::vector<qint64> found;
        for (qint64 i = std::max<qint64>(from, t.firstKept() + 1);
             i < t.pointCount(0) && int(found.size()) < count; ++i)
            if ((t.at(0, int(i - 1)) < 0.5f) == rising && (t.at(0, int(i)) < 0.5f) != rising)
                found.push_back(i);
        if (int(found.size()) < count) fail(QStringLiteral("too few edges on the first trace"));
        return found;
    }
    // The point in the middle of `band` at recording position `pos`.
    static QPoint chartPoint(ScopeWindow &window, int band, qint64 pos) {
        const ChartGeometry g = window.canvas->chartGeometry();
        return {g.xFor(double(pos)) + 1, (g.bandTop(band) + g.bandBottom(band)) / 2};
    }
};

void save(const QPixmap &picture, const char *name) {
    const QString path = g_out + u'/' + QLatin1String(name);
    if (picture.isNull() || !picture.save(path, "PNG"))
        fail(QStringLiteral("cannot write ") + path);
    else
        std::printf("%s\n", qPrintable(path));
}

// Two windows side by side, as they stand on a desk.
QPixmap besideEachOther(QWidget &left, QWidget &right) {
    const QPixmap a = left.grab(), b = right.grab();
    QPixmap both(a.width() + 8 + b.width(), std::max(a.height(), b.height()));
    both.fill(QColor(0x5a, 0x5a, 0x5a));
    QPainter p(&both);
    p.drawPixmap(0, 0, a);
    p.drawPixmap(a.width() + 8, 0, b);
    return both;
}

bool ledLit(Session &s) {
    auto *led = static_cast<AnodeLed *>(s.firstPart(PartClass::AnodeLed));
    return led && led->lit;
}

// The first lesson: blink running, its LED lit.
void blinkRunning() {
    Session s;
    if (!s.open(QStringLiteral("blink"))) return;
    s.click(runButton(s.w));
    s.advance(120);
    s.advanceUntil([&] { return ledLit(s); }, 200, "the LED to light");
    save(s.w.grab(), "main_window.png");
}

// Wiring by hand: the microcontroller and an LED placed from the palette, the
// first pin clicked and waiting for the second.
void wiringAnLed() {
    Session s;
    for (const char *caption : {"单片机MCU", "发光二极管LED3"})
        for (int slot = 0; slot < PaletteSlotCount; ++slot)
            if (qstrcmp(PaletteItems[slot].caption, caption) == 0)
                s.w.edits().paletteItemClicked(slot);
    Part *mcu = s.firstPart(PartClass::Microcontroller);
    if (!mcu) return fail(QStringLiteral("no microcontroller placed"));
    int pb0 = -1;
    for (int i = 0; i < mcu->pinCount(); ++i)
        if (QLatin1String(classInfo(mcu->kind).pins[i].label) == QLatin1String("PB0")) pb0 = i;
    if (pb0 < 0) return fail(QStringLiteral("no PB0"));
    s.click(canvasView(s.w)->viewport(), s.clientOf(mcu->pins[pb0]));
    save(s.w.grab(), "lesson_wire.png");
}

// The checker's findings on a program with two typical slips.
void checkerFindings(QSize size, const char *name) {
    Session s(size);
    if (!s.open(QStringLiteral("blink"))) return;
    QString text = programEditor(s.w)->toPlainText();
    text.replace(QStringLiteral("40 REM \"PORTB 0\""), QStringLiteral("40 rem \"PORTB 0\""));
    text.replace(QStringLiteral("50 REM \"WAIT 50\""),
                 QStringLiteral("50 REM \u201cWAIT 50\u201d"));
    programEditor(s.w)->setPlainText(text);
    s.settle(1200); // the marks come a moment after typing stops
    s.click(runButton(s.w));
    s.advance(5);
    save(s.w.grab(), name);
}

// Paused at a breakpoint, then two steps.
void debugger() {
    Session s;
    if (!s.open(QStringLiteral("blink"))) return;
    const int row = s.editorRowOf(QStringLiteral("40 REM"));
    if (row <= 0) return fail(QStringLiteral("blink has no line 40"));
    s.click(programEditor(s.w)->gutter(), programEditor(s.w)->gutterPointOf(row));
    s.click(runButton(s.w));
    s.advanceUntil([&] { return s.sim().runState().paused; }, 500, "the breakpoint");
    // The first step runs PORTB 0; the LED sees it one tick later, at the second.
    for (int i = 0; i < 2; ++i) {
        s.click(stepButton(s.w));
        s.advance(1);
    }
    if (ledLit(s)) fail(QStringLiteral("the LED is still lit after two steps"));
    save(s.w.grab(), "debugger.png");
}

// An example run with its oscilloscope recording `ticks` ticks, then stopped.
bool recordOnScope(Session &s, const char *example, int ticks) {
    if (!s.open(QLatin1String(example))) return false;
    s.click(runButton(s.w));
    s.openInstrument(PartClass::Oscilloscope, s.scope);
    s.click(s.scope.runButton);
    s.advance(ticks);
    s.click(s.scope.stopButton);
    return true;
}

// The JK counter on the oscilloscope.
void scopeWindow() {
    Session s;
    if (!recordOnScope(s, "jk_counter", 390)) return;
    save(s.scope.grab(), "scope_window.png");
}

// The clock divider measured with the cursors, and an edge traced to its line.
void scopeMeasuring() {
    Session s;
    if (!recordOnScope(s, "d_divider", 290)) return;
    // The cursors on two neighbouring rising edges of the clock on this page.
    const InstrumentTraces &t = s.sim().scopeTraces();
    const std::vector<qint64> rises = s.edges(t, t.axisMinimum() + 10, true, 2);
    if (rises.size() < 2) return;
    s.click(s.scope.cursorBox, QPoint(6, s.scope.cursorBox->height() / 2));
    for (int which = 0; which < 2; ++which) {
        const qint64 to = rises[which];
        const QPoint from(s.scope.canvas->xOf(s.scope.view().cursor(which)),
                          Session::chartPoint(s.scope, 0, to).y());
        const QPoint target = Session::chartPoint(s.scope, 0, to);
        QTest::mousePress(s.scope.canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(s.scope.canvas, target);
        QTest::mouseRelease(s.scope.canvas, Qt::LeftButton, {}, target);
    }
    s.settle();
    save(s.scope.grab(), "scope_measure.png");
    s.click(s.scope.cursorBox, QPoint(6, s.scope.cursorBox->height() / 2));
    const std::vector<qint64> falls = s.edges(t, rises[0], false, 1);
    if (falls.empty()) return;
    s.click(s.scope.canvas, Session::chartPoint(s.scope, 0, falls[0]));
    save(besideEachOther(s.w, s.scope), "scope_line.png");
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(MainWindow::applicationTitle());
    render::installFontSubstitutions();
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fputs("usage: vevuza_screenshots EXAMPLES_FOLDER OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    g_examples = QDir(args[1]).absolutePath();
    g_out = QDir(args[2]).absolutePath();
    if (!QDir().mkpath(g_out)) {
        std::fprintf(stderr, "take_screenshots: cannot make %s\n", qPrintable(g_out));
        return 1;
    }
    // A question or message box nobody expected would wait for an answer for
    // ever: it is counted as a failure and closed. So is a run that hangs.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            fail(QStringLiteral("a dialog asked: %1").arg(box->windowTitle()));
            box->close();
        }
    });
    watchdog.start(200);
    QTimer::singleShot(180'000, [] {
        fail(QStringLiteral("still not done after three minutes"));
        std::exit(1);
    });
    blinkRunning();
    wiringAnLed();
    checkerFindings(QSize(828, 589), "checker.png");
    checkerFindings(QSize(1600, 1000), "checker_large.png");
    debugger();
    scopeWindow();
    scopeMeasuring();
    return g_failures == 0 ? 0 : 1;
}

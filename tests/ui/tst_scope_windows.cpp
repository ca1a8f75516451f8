// The two recording instrument windows over real circuits run headless: what
// the student sees on the chart (pixel probes), the buttons and the paging.

#include "../core/behaviour_rig.h"
#include "instruments/scope_window.h"
#include "instruments/trace_plot.h"
#include "qt_core_types.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

const QRgb Lime = qRgb(0, 255, 0);
const QRgb Green = qRgb(0, 128, 0);

struct Shot {
    QImage image;
    ChartGeometry g;

    explicit Shot(ScopeWindow &w) {
        w.refresh();
        image = w.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
        g = w.canvas->chartGeometry();
    }
    QRgb at(int x, int y) const { return (image.pixel(x, y) & 0xffffff) | 0xff000000; }
    bool lime(int x, int y) const { return at(x, y) == Lime; }
    // Lime pixels of one band between two point positions (inclusive columns).
    int limeInBand(int band, double from, double to) const {
        const int x0 = std::max(g.xFor(from), g.plot.left());
        const int x1 = std::min(g.xFor(to), g.plot.right());
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = g.bandTop(band); y <= g.bandBottom(band); ++y) n += lime(x, y);
        return n;
    }
    // Is the hold at `value` drawn in the middle of point k's interval?
    bool holds(int band, int k, double value) const {
        return lime((g.xFor(k) + g.xFor(k + 1)) / 2, g.yFor(band, value));
    }
};

void click(QPushButton *b) {
    QTest::mouseClick(b, Qt::LeftButton);
}

// A rig whose microcontroller pin PB0 is wired to probe A of an oscilloscope.
struct ScopeRig : Rig {
    Part *scope = add("示波器");
    OscilloscopeWindow window{sim};
    InstrumentTraces &t = sim.scopeTraces();
    ScopeRig() {
        connect(PB[0], scope, 0);
        window.show();
    }
};

} // namespace

class TestScopeWindows : public QObject {
    Q_OBJECT
private slots:
    void layoutAndStartState() {
        Simulator sim;
        OscilloscopeWindow scope(sim);
        AudioAnalyserWindow audio(sim);
        QVERIFY(scope.isHidden());
        QVERIFY(audio.isHidden());
        QCOMPARE(scope.windowTitle(), QString("示波器"));
        QCOMPARE(audio.windowTitle(), QString("单通道示波器"));
        QCOMPARE(scope.canvas->bandCount(), 8);
        QCOMPARE(audio.canvas->bandCount(), 1);
        scope.show();
        QCOMPARE(scope.canvas->size(), QSize(558, 435));
        QCOMPARE(scope.ScrollBar->geometry(), QRect(scope.canvas->x(), 435, 558, 16));
        const QPoint panel = scope.runButton->parentWidget()->pos();
        QVERIFY(panel.x() >= 560);
        QCOMPARE(scope.runButton->geometry(), QRect(24, 16, 75, 25));
        QCOMPARE(scope.stopButton->geometry(), QRect(24, 48, 75, 25));
        QCOMPARE(scope.clearButton->geometry(), QRect(24, 80, 75, 25));
        QCOMPARE(scope.runButton->text(), QString("运行"));
        QCOMPARE(scope.stopButton->text(), QString("停止"));
        QCOMPARE(scope.clearButton->text(), QString("清除"));
        QVERIFY(scope.runButton->isEnabled());
        QVERIFY(!scope.stopButton->isEnabled());
        QVERIFY(!scope.clearButton->isEnabled());
        // The thumb fills the bar until the first recomputation.
        QCOMPARE(scope.ScrollBar->maximum(), 0);
        QCOMPARE(scope.ScrollBar->pageStep(), ScopeScrollModel::InitialPage);

        // An empty chart: black, green grid in every band and every 10 points.
        Shot s(scope);
        QCOMPARE(s.at(s.g.xFor(5), s.g.yFor(3, 0.25)), qRgb(0, 0, 0));
        for (int band = 0; band < 8; ++band)
            for (double v : {0.0, 0.5, 1.0}) QCOMPARE(s.at(s.g.xFor(5), s.g.yFor(band, v)), Green);
        QCOMPARE(s.at(s.g.xFor(30), s.g.yFor(3, 0.25)), Green);
        QCOMPARE(s.limeInBand(0, 0, 100), 0);
        // The time labels are lime, under the plot.
        bool label = false;
        for (int y = s.g.plot.bottom() + 1; y < s.image.height(); ++y)
            for (int x = 0; x < s.image.width(); ++x) label |= s.lime(x, y);
        QVERIFY(label);

        // Closing only hides: the window lives on and never keeps the program up.
        scope.close();
        QVERIFY(scope.isHidden());
        QVERIFY(!scope.testAttribute(Qt::WA_QuitOnClose));
    }

    void runShowsThePageOfTheNextPoint() {
        ScopeRig r;
        r.set(PB[0], '1');
        click(r.window.runButton);
        QVERIFY(!r.window.runButton->isEnabled());
        QVERIFY(r.window.stopButton->isEnabled());
        QVERIFY(!r.window.clearButton->isEnabled());
        r.tick(250);
        click(r.window.stopButton);
        QVERIFY(r.window.clearButton->isEnabled());
        click(r.window.runButton);
        QCOMPARE(r.t.axisMinimum(), qint64(200));
        QCOMPARE(r.t.axisMaximum(), qint64(300));
        {
            Shot s(r.window);
            QVERIFY(s.holds(0, 200, 1.0));
            QVERIFY(s.holds(0, 249, 1.0));
            // Nothing recorded yet past point 250.
            QCOMPARE(s.limeInBand(0, 251.5, 300), 0);
        }
        r.tick(49);
        QCOMPARE(r.t.axisMinimum(), qint64(200));
        QVERIFY(Shot(r.window).holds(0, 298, 1.0));
        r.tick(); // the 300th point flips to an empty page
        QCOMPARE(r.t.pointCount(0), 300);
        QCOMPARE(r.t.axisMinimum(), qint64(300));
        QCOMPARE(r.t.axisMaximum(), qint64(400));
        QCOMPARE(Shot(r.window).limeInBand(0, 300, 400), 0);
    }

    void runStopRunLosesNoPoints() {
        ScopeRig r;
        r.set(PB[0], '1');
        click(r.window.runButton);
        r.tick(30);
        click(r.window.stopButton);
        r.set(PB[0], '0');
        r.tick(20); // not captured
        QCOMPARE(r.t.pointCount(0), 30);
        click(r.window.runButton);
        r.tick(30);
        // The 20 ticks not captured are one point without a value: a break.
        QCOMPARE(r.t.pointCount(0), 61);
        for (int i = 0; i < 8; ++i) QCOMPARE(r.t.pointCount(i), 61);
        Shot s(r.window);
        QVERIFY(s.holds(0, 29, 1.0));
        QVERIFY(s.holds(0, 31, 0.0));
        // No stroke joins the two stretches, as if the level had dropped at 30.
        QCOMPARE(s.limeInBand(0, 30.2, 30.8), 0);
        const int x = s.g.xFor(31);
        QVERIFY(!s.lime(x, (s.g.yFor(0, 1.0) + s.g.yFor(0, 0.0)) / 2));
        QCOMPARE(s.limeInBand(0, 62.5, 100), 0);
    }

    void clearOnlyWhileStopped() {
        ScopeRig r;
        r.set(PB[0], '1');
        click(r.window.runButton);
        r.tick(150);
        click(r.window.clearButton); // disabled while capturing
        QCOMPARE(r.t.pointCount(0), 150);
        click(r.window.stopButton);
        click(r.window.clearButton);
        for (int i = 0; i < 8; ++i) QCOMPARE(r.t.pointCount(i), 0);
        QCOMPARE(r.t.axisMinimum(), qint64(0));
        QCOMPARE(r.t.axisMaximum(), qint64(100));
        QVERIFY(!r.t.capturing());
        QCOMPARE(Shot(r.window).limeInBand(0, 0, 100), 0);
        r.tick(10);
        QCOMPARE(r.t.pointCount(0), 0);
        click(r.window.runButton);
        r.tick(10);
        QVERIFY(Shot(r.window).holds(0, 5, 1.0));
    }

    void undrivenProbesLeaveGaps() {
        ScopeRig r;
        r.connect(PB[1], r.scope, 1); // probe B; probe C stays unwired
        click(r.window.runButton);
        for (int k = 0; k < 40; ++k) {
            r.set(PB[0], (k / 5) % 2 ? '1' : '0'); // a blinking pin
            r.set(PB[1], k >= 10 && k < 20 ? '-' : '1');
            r.tick();
        }
        Shot s(r.window);
        QVERIFY(s.holds(1, 5, 1.0));
        QCOMPARE(s.limeInBand(1, 10.5, 19.5), 0);
        QVERIFY(s.holds(1, 25, 1.0));
        QCOMPARE(s.limeInBand(2, 0, 100), 0);
        // Probe A goes on through B's gap.
        QVERIFY(s.holds(0, 12, 0.0));
        QVERIFY(s.holds(0, 17, 1.0));
    }

    void deletingThePartWhileCapturing() {
        ScopeRig r;
        r.set(PB[0], '1');
        click(r.window.runButton);
        r.tick(10);
        r.c.deletePart(r.scope);
        r.tick(10);
        QCOMPARE(r.t.pointCount(0), 10);
        QVERIFY(r.t.capturing());
        QVERIFY(r.window.stopButton->isEnabled());
        // A new oscilloscope feeds the same traces at once.
        Part *again = r.add("示波器");
        r.connect(PB[0], again, 0);
        r.tick(5);
        // After a break for the ticks without a part.
        QCOMPARE(r.t.pointCount(0), 16);
        QVERIFY(Shot(r.window).holds(0, 12, 1.0));
        // Emptying the circuit, as New does, neither clears nor hides the window.
        r.c.removeAll();
        r.tick(5);
        QCOMPARE(r.t.pointCount(0), 16);
        QVERIFY(r.window.isVisible());
        QVERIFY(Shot(r.window).holds(0, 12, 1.0));
    }

    void theTwoWindowsCaptureIndependently() {
        ScopeRig r;
        Part *audio = r.add("音频分析");
        r.connect(PB[0], audio, 0);
        AudioAnalyserWindow single(r.sim);
        single.show();
        r.set(PB[0], '1');
        click(r.window.runButton);
        r.tick(120);
        QCOMPARE(r.sim.audioTraces().pointCount(0), 0);
        QVERIFY(single.runButton->isEnabled());
        click(single.runButton);
        click(r.window.stopButton);
        r.tick(30);
        QCOMPARE(r.t.pointCount(0), 120);
        QCOMPARE(r.sim.audioTraces().pointCount(0), 30);
        QCOMPARE(r.t.axisMinimum(), qint64(100));
        QCOMPARE(r.sim.audioTraces().axisMinimum(), qint64(0));
        QVERIFY(r.window.clearButton->isEnabled());
        QVERIFY(!single.clearButton->isEnabled());
        QVERIFY(Shot(single).holds(0, 20, 1.0));
    }

    void aDacDrawsStepsInTheSingleChannelWindow() {
        Rig r;
        Part *audio = r.add("音频分析");
        Part *dac = r.add("DAC数模转换器");
        r.join(dac, 8, audio, 0);
        for (int i = 0; i < 8; ++i) r.connect(PD[i], dac, i);
        AudioAnalyserWindow w(r.sim);
        w.show();
        click(w.runButton);
        const int steps[] = {0, 64, 128, 192, 255};
        for (int v : steps) {
            for (int i = 0; i < 8; ++i) r.set(PD[i], (v >> i) & 1 ? '1' : '0');
            r.tick(20);
        }
        QCOMPARE(r.sim.audioTraces().pointCount(0), 100);
        // The page just filled flips to an empty one. Fewer points than two pages
        // leave a thumb that fills the bar, yet a click on it leads back.
        click(w.stopButton);
        QCOMPARE(r.sim.audioTraces().axisMinimum(), qint64(100));
        QCOMPARE(w.ScrollBar->maximum(), 0);
        w.ScrollBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(r.sim.audioTraces().axisMinimum(), qint64(0));
        Shot s(w);
        // One band over the whole plot height.
        QVERIFY(s.g.yFor(0, 1.0) <= s.g.plot.top() + 1);
        QVERIFY(s.g.yFor(0, 0.0) >= s.g.plot.bottom() - 1);
        // The DAC output lags its inputs by one tick and the trace by another.
        for (int i = 0; i < 5; ++i) {
            const double v = steps[i] / 255.0;
            QVERIFY2(s.holds(0, 20 * i + 10, v), qPrintable(QString::number(steps[i])));
            if (i > 0) QVERIFY(!s.holds(0, 20 * i + 10, steps[i - 1] / 255.0));
        }
        // Each rise is a vertical stroke at the step's first point.
        const int x = s.g.xFor(21);
        for (int y = s.g.yFor(0, 64 / 255.0); y <= s.g.yFor(0, 0.0); ++y) QVERIFY(s.lime(x, y));
    }

    void theScrollBarPagesThroughTheRecording() {
        ScopeRig r;
        r.set(PB[0], '0');
        click(r.window.runButton);
        r.tick(450);
        r.set(PB[0], '1');
        r.tick(550);
        click(r.window.stopButton);
        // 1000 points: the thumb is a tenth of the bar, at the range's centre,
        // which lies past the last point and so at the end.
        QCOMPARE(r.t.axisMinimum(), qint64(1000));
        QScrollBar *bar = r.window.ScrollBar;
        QCOMPARE(bar->pageStep(), 10);
        QCOMPARE(bar->maximum(), 90);
        QCOMPARE(bar->value(), 90);
        QCOMPARE(r.t.axisMinimum(), qint64(1000)); // recomputing never moves the range

        bar->setValue(0); // dragged to the start
        QCOMPARE(r.t.axisMinimum(), qint64(0));
        QCOMPARE(r.t.axisMaximum(), qint64(100));
        QVERIFY(Shot(r.window).holds(0, 50, 0.0));
        bar->setValue(40); // the centre follows the thumb across the extent
        QCOMPARE(r.t.axisMinimum(), qint64(400));
        QCOMPARE(r.t.axisMaximum(), qint64(500));
        {
            Shot s(r.window);
            QVERIFY(s.holds(0, 420, 0.0));
            QVERIFY(s.holds(0, 470, 1.0));
        }
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QCOMPARE(bar->value(), 90);
        QCOMPARE(r.t.axisMaximum(), qint64(999));
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        QCOMPARE(bar->value(), 0);
        // After Stop an arrow moves by one page, and never past the last one.
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(r.t.axisMinimum(), qint64(100));
        QCOMPARE(r.t.axisMaximum(), qint64(200));
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QCOMPARE(r.t.axisMinimum(), qint64(0));
        bar->setValue(90);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(r.t.axisMaximum(), qint64(1000));

        // Clear leaves a bar with nothing to measure as it was.
        click(r.window.clearButton);
        QCOMPARE(bar->pageStep(), 10);
        QCOMPARE(r.t.axisMinimum(), qint64(0));
    }

    // A recording past its limit: the window says so, the bar's extent starts
    // at the first point still held, and the dropped stretch is shaded.
    void aLongRecordingDropsItsStart() {
        constexpr int B = InstrumentTraces::BlockPoints;
        ScopeRig r;
        r.t.setBlockLimit(2);
        QVERIFY(r.window.droppedLabel->isHidden());
        r.set(PB[0], '0');
        click(r.window.runButton);
        r.tick(3 * B);
        r.set(PB[0], '1');
        r.tick(500);
        click(r.window.stopButton);
        const int first = r.t.firstKept();
        QCOMPARE(first, 2 * B);
        QCOMPARE(r.t.pointCount(0), 3 * B + 500);
        QVERIFY(r.window.droppedLabel->isVisible());
        QVERIFY(r.window.droppedLabel->text().contains(QString::number(first)));

        QScrollBar *bar = r.window.ScrollBar;
        bar->setValue(0); // the start of what is kept, not position 0
        QCOMPARE(r.t.axisMinimum(), qint64(first));
        QVERIFY(Shot(r.window).holds(0, first + 50, 0.0));
        bar->setValue(bar->maximum());
        QCOMPARE(r.t.axisMaximum(), qint64(r.t.pointCount(0) - 1));
        QVERIFY(Shot(r.window).holds(0, r.t.pointCount(0) - 50, 1.0));

        r.t.scrollTo(first - 50);
        {
            Shot s(r.window);
            const int y = (s.g.yFor(3, 0.5) + s.g.yFor(3, 0.0)) / 2;
            QCOMPARE(s.at(s.g.xFor(first - 25), y), qRgb(48, 48, 48));
            QCOMPARE(s.at(s.g.xFor(first + 25), y), qRgb(0, 0, 0));
            QVERIFY(s.holds(0, first + 10, 0.0));
        }
        click(r.window.clearButton);
        r.window.refresh();
        QVERIFY(r.window.droppedLabel->isHidden());
    }

    // A view holding far more points than pixel columns, as a narrow window or
    // a long range gives: one stroke per column over the values it holds.
    void aLongRangeFoldsIntoColumns() {
        InstrumentTraces t(2);
        t.startCapture();
        for (int k = 0; k < 200000; ++k) {
            t.appendSample(0, k < 100000 ? double(k & 1) : 0.75);
            if (k >= 50000 && k < 150000)
                t.appendGap(1);
            else
                t.appendSample(1, 1.0);
        }
        QImage image(558, 435, QImage::Format_RGB32);
        {
            QPainter p(&image);
            TracePlot::paintChart(p, image.rect(), t, 2, 0, 200000);
        }
        const ChartGeometry g = ChartGeometry::make(
            coreRect(image.rect()), QFontMetrics(QFont()).height() + 2, 2, 0, 200000);
        auto lime = [&](int x, int y) {
            return (image.pixel(x, y) & 0xffffff) == (Lime & 0xffffff);
        };
        for (int k : {1000, 50000, 99000}) {
            const int x = g.xFor(k);
            for (int y = g.yFor(0, 1.0); y <= g.yFor(0, 0.0); ++y) QVERIFY(lime(x, y));
        }
        for (int k : {101000, 150000, 199000}) {
            const int x = g.xFor(k);
            QVERIFY(lime(x, g.yFor(0, 0.75)));
            QVERIFY(!lime(x, g.yFor(0, 0.6)));
            QVERIFY(!lime(x, g.yFor(0, 0.9)));
        }
        for (int k : {60000, 100000, 140000})
            for (int y = g.bandTop(1); y <= g.bandBottom(1); ++y) QVERIFY(!lime(g.xFor(k), y));
        QVERIFY(lime(g.xFor(20000), g.yFor(1, 1.0)));
        QVERIFY(lime(g.xFor(180000), g.yFor(1, 1.0)));
    }

    void scrollModel_data() {
        QTest::addColumn<qint64>("last");
        QTest::addColumn<qint64>("visibleMin");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("position");
        QTest::newRow("no width keeps the first state")
            << qint64(0) << qint64(0) << ScopeScrollModel::InitialPage << 0;
        QTest::newRow("shorter than a page") << qint64(60) << qint64(0) << 100 << 0;
        QTest::newRow("first page of 1000") << qint64(999) << qint64(0) << 10 << 0;
        QTest::newRow("last page of 1000") << qint64(999) << qint64(899) << 10 << 90;
        QTest::newRow("past the end") << qint64(999) << qint64(1000) << 10 << 90;
        QTest::newRow("million points") << qint64(999999) << qint64(500000) << 1 << 50;
    }
    void scrollModel() {
        QFETCH(qint64, last);
        QFETCH(qint64, visibleMin);
        ScopeScrollModel m;
        m.recompute(0, last, visibleMin, visibleMin + 100);
        QTEST(m.page(), "page");
        QTEST(m.position(), "position");
        // Moving the thumb back to where it was gives back the same page, give
        // or take the bar's resolution.
        if (m.maxPosition() > 0 && visibleMin <= last - 100)
            QVERIFY(qAbs(m.minimumFor(m.position(), 100) - visibleMin) <=
                    (last - 100) / m.maxPosition());
    }
};

QTEST_MAIN(TestScopeWindows)
#include "tst_scope_windows.moc"

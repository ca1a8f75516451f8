/*
 * Judges the checks of a grading plan against one simulated run. The constructor ties each check
 * to what it reads in the session's circuit and queues it by tick; afterTick then samples the
 * waveform pins and evaluates the checks that have come due. Ticks have to be reported in rising
 * order without gaps, since a sample's position in a waveform stands for its tick. A check that
 * cannot be tied to the circuit gets its failed outcome at once and is not queued. Plan and
 * session are held by reference, so both must outlive the observer.
 */
#include "grading/check_observer.h"

#include "circuit/catalog.h"
#include "qt_core_types.h"
#include "sim/headless_session.h"

#include <algorithm>
#include <cstring>

namespace {

const char16_t *className(PartClass k) {
    switch (k) {
    case PartClass::LcdModule: return u"LCD";
    case PartClass::Motor: return u"电机";
    case PartClass::Servo: return u"舵机";
    default: return u"元件";
    }
}

// Meant for the three types that look at a part: whatever is not LcdLine or Motor comes out as
// Servo, so a new check type that needs a part also needs its own branch here.
PartClass partClassOf(CheckType t) {
    return t == CheckType::LcdLine ? PartClass::LcdModule
           : t == CheckType::Motor ? PartClass::Motor
                                   : PartClass::Servo;
}

QString levelText(int level) {
    return level < 0 ? QStringLiteral("悬空（没有驱动）") : QString::number(level);
}

QString percent(double v) {
    return QString::number(v, 'f', 1) + u'%';
}

// Trailing blanks of a 16-cell line are the display's empty cells.
QString shownLine(const QString &line) {
    // Leading blanks stay, since they count when a check compares the whole line: "  AB   "
    // becomes "  AB", and a line of blanks becomes empty.
    qsizetype n = line.size();
    while (n > 0 && line[n - 1] == u' ') --n;
    return line.left(n);
}

// The program line a still-running program stands in; during a wait that is
// the line that waits, not the one after it. "第 N 行" is the row a text
// editor shows, as everywhere else; the line's own number follows it.
QString runningText(Simulator &sim) {
    const ProgramLine line = sim.tickLine();
    if (!line.valid()) return QStringLiteral("程序仍在运行");
    // row counts from 0, so row 4 of a line numbered 50 is shown as row 5 with line number 50.
    const QString where = QStringLiteral("第 %1 行（行号 %2）").arg(line.row + 1).arg(line.number);
    return sim.regs().waiting ? QStringLiteral("程序仍在运行（在%1等待）").arg(where)
                              : QStringLiteral("程序仍在运行（%1）").arg(where);
}

} // namespace

// Maps the verb to the class of part it needs, then tests the index before the class, so that
// partAt is not asked for a part past the end.
QString actionProblem(const Circuit &circuit, const ScriptedAction &a) {
    const QString v = qtText(a.verb);
    PartClass need;
    const char16_t *what;
    if (v == u"press" || v == u"release") {
        need = PartClass::PushButton;
        what = u"按钮";
    } else if (v == u"key" || v == u"keyup") {
        need = PartClass::Keypad;
        what = u"键盘";
    } else if (v == u"toggle") {
        need = PartClass::ToggleSwitch;
        what = u"开关";
    } else if (v == u"knob") {
        need = PartClass::Potentiometer;
        what = u"电位器";
    } else {
        // The remaining verbs are not tied to a class of part here, so they count as having no
        // problem.
        return QString();
    }
    const QString action = QStringLiteral("第 %1 拍的动作 %2").arg(a.tick).arg(v);
    if (a.part >= circuit.partCount())
        return QStringLiteral("%1：电路里没有第 %2 号元件（共 %3 个元件，从 0 数起）")
            .arg(action)
            .arg(a.part)
            .arg(circuit.partCount());
    if (circuit.partAt(a.part)->kind != need)
        return QStringLiteral("%1：第 %2 号元件不是%3")
            .arg(action)
            .arg(a.part)
            .arg(QStringView(what));
    return QString();
}

// m_watches and m_outcomes run parallel to plan.checks: one index means the same check in all
// three, and m_due and m_waveforms store that index.
CheckObserver::CheckObserver(const GradingPlan &plan, HeadlessSession &session)
    : m_plan(plan), m_session(session), m_watches(plan.checks.size()),
      m_outcomes(plan.checks.size()) {
    for (std::size_t i = 0; i < plan.checks.size(); ++i) {
        const CheckRule &c = plan.checks[i];
        resolve(c, &m_watches[i]);
        if (!m_watches[i].problem.isEmpty()) {
            // passed stays false, and the continue keeps the check out of m_waveforms and m_due,
            // so evaluate does not meet a pin or part that was not found.
            m_outcomes[i].seen = m_watches[i].problem;
            continue;
        }
        if (c.type == CheckType::Waveform) {
            m_waveforms.push_back(int(i));
            // Both ends are sampled, hence the + 1: from 10 to 19 makes ten samples.
            m_watches[i].levels.reserve(std::size_t(c.to - c.from + 1));
            // A waveform is judged at the last tick of its window, when its samples are complete.
            m_due.emplace_back(c.to, int(i));
        } else {
            m_due.emplace_back(c.tick > 0 ? c.tick : plan.ticks, int(i));
        }
    }
    // afterTick walks this list with an index that only moves forward, so it must be in tick
    // order. The stable sort keeps checks of the same tick in the plan's order.
    std::stable_sort(m_due.begin(), m_due.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
}

// Sets either the pin or part the check reads or a problem text. Message, Variable, Notes and
// Program read neither and leave the watch untouched.
void CheckObserver::resolve(const CheckRule &c, Watch *w) {
    const Circuit &circuit = m_session.simulator().circuit();
    switch (c.type) {
    case CheckType::Level:
    case CheckType::Waveform:
        // The colon tells the two notations apart: "3:1" is pin 1 of part 3, while "PB0" is looked
        // up among the microcontroller's labels.
        if (c.pin.contains(u':')) {
            const int part = c.pin.section(u':', 0, 0).toInt();
            const int pin = c.pin.section(u':', 1, 1).toInt();
            w->pin = circuit.pinAt(part, pin);
            if (!w->pin) w->problem = QStringLiteral("电路里没有引脚 %1").arg(c.pin);
        } else if (const Microcontroller *m = circuit.mcu()) {
            const PartClassInfo &mcuClass = classInfo(PartClass::Microcontroller);
            // Labels and pins belong together by index, so the loop ends with the shorter of the
            // two lists.
            for (std::size_t k = 0; k < mcuClass.pins.size() && k < m->pins.size(); ++k)
                if (c.pin == QLatin1String(mcuClass.pins[k].label)) w->pin = m->pins[k];
            if (!w->pin) w->problem = QStringLiteral("单片机没有引脚 %1").arg(c.pin);
        } else {
            w->problem = QStringLiteral("电路里没有单片机");
        }
        break;
    case CheckType::LcdLine:
    case CheckType::Motor:
    case CheckType::Servo: {
        const PartClass k = partClassOf(c.type);
        if (c.part >= 0) {
            // The class test is also what makes the static_cast in evaluate valid. An index past
            // the end and a part of another class give the same message.
            if (c.part < circuit.partCount() && circuit.partAt(c.part)->kind == k)
                w->part = circuit.partAt(c.part);
            else
                w->problem = QStringLiteral("第 %1 号元件不是%2").arg(c.part).arg(className(k));
        } else {
            // Without an index the lowest-numbered part of the class is taken, as the loop ends at
            // the first hit: with motors at 1 and 4, it is 1.
            for (int i = 0; i < circuit.partCount() && !w->part; ++i)
                if (circuit.partAt(i)->kind == k) w->part = circuit.partAt(i);
            if (!w->part) w->problem = QStringLiteral("电路里没有%1").arg(className(k));
        }
        break;
    }
    default: break;
    }
}

// Sampling comes before judging: a waveform whose window ends at tick t needs the sample of t
// before evaluate reads its levels.
void CheckObserver::afterTick(qint64 t) {
    if (!m_waveforms.empty()) {
        const Circuit &circuit = m_session.simulator().circuit();
        for (int i : m_waveforms) {
            const CheckRule &c = m_plan.checks[std::size_t(i)];
            if (t >= c.from && t <= c.to)
                m_watches[std::size_t(i)].levels.push_back(
                    qint8(circuit.readNetLevel(m_watches[std::size_t(i)].pin)));
        }
    }
    // Several checks may share a tick, hence the loop. m_nextDue moves on as an entry is taken, so
    // a check is evaluated only once. One due later than the last reported tick keeps its default
    // outcome, failed with no text.
    while (m_nextDue < m_due.size() && m_due[m_nextDue].first <= t) {
        const int i = m_due[m_nextDue++].second;
        m_outcomes[std::size_t(i)] =
            evaluate(m_plan.checks[std::size_t(i)], m_watches[std::size_t(i)]);
    }
}

// Reads the simulator as it stands at the call, so the outcome belongs to the tick just run.
CheckOutcome CheckObserver::evaluate(const CheckRule &c, const Watch &w) const {
    Simulator &sim = m_session.simulator();
    CheckOutcome o;
    switch (c.type) {
    case CheckType::Level: {
        const int level = sim.circuit().readNetLevel(w.pin);
        // A net that nothing drives reads as negative and so fails a check for 0 as well as one
        // for 1.
        o.passed = level == c.level;
        o.seen = QStringLiteral("%1 为 %2").arg(c.pin, levelText(level));
        break;
    }
    case CheckType::Waveform: return waveform(c, w);
    case CheckType::LcdLine: {
        const QStringList lines =
            qtTexts(static_cast<LcdModule *>(w.part)->controller.shownLines());
        // c.line counts from 1. A line the display does not have is taken as empty.
        const QString line = c.line <= lines.size() ? shownLine(lines[c.line - 1]) : QString();
        o.passed = c.contains ? line.contains(c.text) : line == c.text;
        o.seen = QStringLiteral("第 %1 行是“%2”").arg(c.line).arg(line);
        break;
    }
    case CheckType::Message: {
        const QStringList lines = qtTexts(sim.messages().lines());
        // The whole pane has to match in number, order and text of its lines; otherwise a single
        // matching line anywhere is enough.
        if (c.wholePane)
            o.passed = lines == c.lines;
        else
            o.passed = std::any_of(lines.begin(), lines.end(), [&](const QString &l) {
                return c.contains ? l.contains(c.text) : l == c.text;
            });
        // The last lines are the telling ones when a program prints a lot.
        const qsizetype shown = std::min<qsizetype>(lines.size(), 12);
        // Of 30 lines the last 12 are shown behind an ellipsis; this shortens the report only, the
        // comparison above saw them all.
        o.seen = lines.isEmpty()
                     ? QStringLiteral("信息栏是空的")
                     : QStringLiteral("信息栏：%1%2")
                           .arg(shown < lines.size() ? QStringLiteral("… / ") : QString(),
                                lines.mid(lines.size() - shown).join(QStringLiteral(" / ")));
        break;
    }
    case CheckType::Variable: {
        const int v = sim.regs().vars[std::size_t(c.variable)];
        o.passed = c.range.contains(v);
        o.seen = QStringLiteral("%1 = %2").arg(QChar(u'A' + c.variable)).arg(v);
        break;
    }
    case CheckType::Motor: {
        const auto *m = static_cast<const Motor *>(w.part);
        // A negative direction accepts either way of turning, and the speed counts only when the
        // check gave a range.
        o.passed = (c.direction < 0 || int(m->forward != 0) == c.direction) &&
                   (!c.hasRange || c.range.contains(m->speed));
        o.seen = QStringLiteral("%1，速度 %2")
                     .arg(m->forward ? QStringLiteral("正转") : QStringLiteral("反转"))
                     .arg(double(m->speed), 0, 'g', 6);
        break;
    }
    case CheckType::Servo: {
        const auto *s = static_cast<const Servo *>(w.part);
        // Unlike for a motor, hasRange is not asked: a range left at its default would accept only
        // an angle of 0.
        o.passed = c.range.contains(s->angle);
        o.seen = QStringLiteral("角度 %1°").arg(double(s->angle), 0, 'g', 6);
        break;
    }
    case CheckType::Notes: {
        std::vector<int> played;
        // Picks the note-on messages of every channel. The status is in the low byte, the note in
        // the next and the velocity above it: 0x643C90 is note 60 at velocity 100. A note-on with
        // velocity 0 ends a note in MIDI, so it is left out.
        for (const SoundEvent &e : m_session.soundLog().events())
            if (e.kind == SoundEvent::Midi && (e.message & 0xF0) == 0x90 &&
                ((e.message >> 16) & 0xFF) > 0)
                played.push_back(int((e.message >> 8) & 0x7F));
        // Extra, missing or swapped notes all fail the check.
        o.passed = played == c.notes;
        QStringList n;
        for (std::size_t i = 0; i < played.size() && i < 40; ++i) n << QString::number(played[i]);
        if (played.size() > 40) n << QStringLiteral("…（共 %1 个）").arg(played.size());
        o.seen = played.empty() ? QStringLiteral("没有奏出音符")
                                : QStringLiteral("奏出 %1").arg(n.join(u' '));
        break;
    }
    case CheckType::Program: {
        const bool running = sim.runState().running;
        o.passed = running != c.finished;
        o.seen = running ? runningText(sim) : QStringLiteral("程序已经结束");
        break;
    }
    }
    return o;
}

// One cycle outside the bounds fails the whole check; the report gives the smallest and largest
// values found over all cycles.
CheckOutcome CheckObserver::waveform(const CheckRule &c, const Watch &w) const {
    // Cycles run from one rising edge to the next; the part before the first
    // and after the last rising edge is not a full cycle and is not judged.
    const std::vector<qint8> &l = w.levels;
    // Samples 1 0 0 1 1 0 0 0 1 rise at positions 3 and 8. That makes one cycle with a period of
    // 5, of which 2 samples are high: a duty of 40%.
    std::vector<std::size_t> rising;
    int changes = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
        // Low covers both 0 and the negative level of an undriven net, so a move between those two
        // is not a change.
        const bool high = l[i] > 0, wasHigh = l[i - 1] > 0;
        if (high != wasHigh) ++changes;
        if (high && !wasHigh) rising.push_back(i);
    }
    CheckOutcome o;
    // Two rising edges enclose one cycle. Without them the check fails even when it sets no
    // bounds.
    if (rising.size() < 2) {
        o.seen =
            changes == 0 && !l.empty()
                ? QStringLiteral("%1 一直是 %2，没有变化").arg(c.pin, levelText(l.front()))
                : QStringLiteral("%1 只变化了 %2 次，没有一个完整的周期").arg(c.pin).arg(changes);
        return o;
    }
    // The start values lie outside what a cycle can give, so the first cycle replaces them all.
    qint64 minPeriod = LLONG_MAX, maxPeriod = 0;
    double minDuty = 101.0, maxDuty = -1.0;
    bool periodOk = true, dutyOk = true;
    for (std::size_t k = 0; k + 1 < rising.size(); ++k) {
        const qint64 period = qint64(rising[k + 1] - rising[k]);
        // The closing edge is left out, as its sample already belongs to the next cycle.
        const qint64 high =
            std::count_if(l.begin() + qint64(rising[k]), l.begin() + qint64(rising[k + 1]),
                          [](qint8 v) { return v > 0; });
        const double duty = 100.0 * double(high) / double(period);
        minPeriod = std::min(minPeriod, period);
        maxPeriod = std::max(maxPeriod, period);
        minDuty = std::min(minDuty, duty);
        maxDuty = std::max(maxDuty, duty);
        if (c.hasPeriod && !c.period.contains(double(period))) periodOk = false;
        if (c.hasDuty && !c.duty.contains(duty)) dutyOk = false;
    }
    o.passed = periodOk && dutyOk;
    // Compares the formatted texts, so duties of 49.96 and 50.04 appear as a single 50.0%.
    const auto span = [](const QString &a, const QString &b) {
        return a == b ? a : a + QStringLiteral("～") + b;
    };
    // Each bound says whether it held, so a student sees which one to mend.
    const auto verdict = [](bool checked, bool held, const QString &wanted) {
        if (!checked) return QString();
        return held ? QStringLiteral("（合格）")
                    : QStringLiteral("（不合格，要求 %1）").arg(wanted);
    };
    o.seen = QStringLiteral("%1 个完整周期：周期 %2 拍%3，占空比 %4%5")
                 .arg(QString::number(rising.size() - 1),
                      span(QString::number(minPeriod), QString::number(maxPeriod)),
                      verdict(c.hasPeriod, periodOk, c.period.text(QStringLiteral(" 拍"))),
                      span(percent(minDuty), percent(maxDuty)),
                      verdict(c.hasDuty, dutyOk, c.duty.text(QStringLiteral("%"))));
    return o;
}

#include "sim/scripted_actions.h"

#include "sim/simulator.h"

namespace {
// The part an action names, if it is of the class the action needs.
template <typename T> T *actionPart(Circuit &c, int index) {
    return index >= 0 && index < c.partCount() ? partAs<T>(c.partAt(index)) : nullptr;
}
} // namespace

bool scriptInteger(const QString &s, qint64 *out) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (ok) *out = v;
    return ok;
}

bool parseScriptedAction(const QString &text, ScriptedAction *a, QString *error) {
    const QStringList f = text.split(u':');
    qint64 tick = 0;
    if (f.size() < 2 || !scriptInteger(f[0], &tick) || tick < 1) {
        *error = QStringLiteral("--at expects TICK:ACTION with TICK >= 1, got '%1'").arg(text);
        return false;
    }
    a->tick = tick;
    a->verb = f[1];
    const QString &v = a->verb;
    qint64 n = 0;
    auto needPart = [&](int count) {
        if (f.size() != count || !scriptInteger(f[2], &n) || n < 0) {
            *error = QStringLiteral("--at %1: expected %2")
                         .arg(text, v == u"key" || v == u"keyup"
                                        ? QStringLiteral("TICK:%1:PART:K").arg(v)
                                        : QStringLiteral("TICK:%1:PART").arg(v));
            return false;
        }
        a->part = int(n);
        return true;
    };
    if (v == u"press" || v == u"release" || v == u"toggle") return needPart(3);
    if (v == u"key" || v == u"keyup") {
        if (!needPart(4)) return false;
        if (!scriptInteger(f[3], &n) || n < 0 || n > 15) {
            *error = QStringLiteral("--at %1: key must be 0..15 (column*4+row)").arg(text);
            return false;
        }
        a->key = int(n);
        return true;
    }
    if (v == u"knob") {
        if (f.size() != 4 || !scriptInteger(f[2], &n) || n < 0) {
            *error = QStringLiteral("--at %1: expected TICK:knob:PART:V").arg(text);
            return false;
        }
        a->part = int(n);
        bool ok = false;
        a->value = f[3].toDouble(&ok);
        if (!ok || a->value < 0.0 || a->value > 1.0) {
            *error = QStringLiteral("--at %1: knob value must be from 0 to 1").arg(text);
            return false;
        }
        return true;
    }
    if (v == u"capture" && f.size() == 3 && (f[2] == u"on" || f[2] == u"off")) {
        a->value = f[2] == u"on" ? 1.0 : 0.0;
        return true;
    }
    if ((v == u"run" || v == u"pause" || v == u"continue" || v == u"stop" || v == u"step") &&
        f.size() == 2)
        return true;
    *error = QStringLiteral("--at %1: unknown action").arg(text);
    return false;
}

QString applyScriptedAction(Simulator &sim, const ScriptedAction &a, const QStringList &program) {
    Circuit &c = sim.circuit();
    const QString &v = a.verb;
    if (v == u"press" || v == u"release") {
        auto *b = actionPart<PushButton>(c, a.part);
        if (!b) return QStringLiteral("part %1 is not a push button").arg(a.part);
        c.setButtonPressed(b, v == u"press");
    } else if (v == u"key" || v == u"keyup") {
        auto *k = actionPart<Keypad>(c, a.part);
        if (!k) return QStringLiteral("part %1 is not a keypad").arg(a.part);
        c.setKeyPressed(k, a.key, v == u"key");
    } else if (v == u"toggle") {
        auto *s = actionPart<ToggleSwitch>(c, a.part);
        if (!s) return QStringLiteral("part %1 is not a toggle switch").arg(a.part);
        c.setSwitchClosed(s, !s->Closed);
    } else if (v == u"knob") {
        auto *r = actionPart<Potentiometer>(c, a.part);
        if (!r) return QStringLiteral("part %1 is not a potentiometer").arg(a.part);
        c.setKnobValue(r, a.value);
    } else if (v == u"run") {
        sim.run(program);
    } else if (v == u"pause") {
        sim.pause();
    } else if (v == u"continue") {
        sim.resume();
    } else if (v == u"stop") {
        sim.stop();
    } else if (v == u"step") {
        sim.step();
    } else if (v == u"capture") {
        setCapturing(sim, a.value != 0.0);
    }
    return QString();
}

void setCapturing(Simulator &sim, bool on) {
    for (InstrumentTraces *t : {&sim.scopeTraces(), &sim.audioTraces()}) {
        if (on && !t->Capturing()) t->startCapture();
        if (!on && t->Capturing()) t->stopCapture();
    }
}

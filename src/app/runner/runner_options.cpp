#include "runner.h"

namespace {
bool toInt(const QString &s, qint64 *out) {
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (ok) *out = v;
    return ok;
}

bool parseAction(const QString &text, RunnerAction *a, QString *error) {
    const QStringList f = text.split(u':');
    qint64 tick = 0;
    if (f.size() < 2 || !toInt(f[0], &tick) || tick < 1) {
        *error = QStringLiteral("--at expects TICK:ACTION with TICK >= 1, got '%1'").arg(text);
        return false;
    }
    a->tick = tick;
    a->verb = f[1];
    const QString &v = a->verb;
    qint64 n = 0;
    auto needPart = [&](int count) {
        if (f.size() != count || !toInt(f[2], &n) || n < 0) {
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
        if (!toInt(f[3], &n) || n < 0 || n > 15) {
            *error = QStringLiteral("--at %1: key must be 0..15 (column*4+row)").arg(text);
            return false;
        }
        a->key = int(n);
        return true;
    }
    if (v == u"knob") {
        if (f.size() != 4 || !toInt(f[2], &n) || n < 0) {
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
} // namespace

QString runnerUsage() {
    return QStringLiteral(
        "Usage: vevuza-run CIRCUIT.dps [PROGRAM.txt] [options]\n"
        "\n"
        "Runs a circuit headless and prints one JSON document on standard output.\n"
        "With a program, Run is pressed before tick 1. Every tick lasts --dt seconds of\n"
        "simulated time; nothing waits on the wall clock.\n"
        "\n"
        "Options:\n"
        "  --ticks N            ticks to run (default 1000)\n"
        "  --dt SECONDS         simulated length of a tick (default 0.001)\n"
        "  --at TICK:ACTION     act before the step of tick TICK (counted from 1):\n"
        "                         press:PART  release:PART      push buttons\n"
        "                         key:PART:K  keyup:PART:K      keypad key K = column*4+row\n"
        "                         toggle:PART                   toggle switch\n"
        "                         knob:PART:V                   potentiometer, V from 0 to 1\n"
        "                         run  pause  continue  stop    the run buttons\n"
        "                         step                          one step while paused\n"
        "                         capture:on  capture:off       both instrument windows\n"
        "                       PART is the part's index in the part list (from 0).\n"
        "  --watch PART:PIN     per tick, the net level of that pin: 1, 0 or - (undriven)\n"
        "  --break LINE         pause before program line LINE runs (repeatable); the\n"
        "                       report shows the state at that moment\n"
        "  --save FILE.dps      write the circuit as it stands after the run\n"
        "  --time HH:MM[:SS]    the time of day the program sees (default 12:00:00)\n"
        "  --audio-out FILE.wav render everything the program played (offline, no device)\n"
        "  --help               this text\n"
        "\n"
        "The report lists every MIDI message and clip the program started under \"events\",\n"
        "the checker's findings on the program under \"findings\", and whether the run is\n"
        "paused under \"paused\".\n"
        "\n"
        "Exit status: 0 success, 2 bad arguments, 3 unreadable circuit or program,\n"
        "4 the --save or --audio-out file could not be written.\n");
}

bool parseRunnerArguments(const QStringList &args, RunnerOptions *o, QString *error) {
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString v;
        if (a == u"--help" || a == u"-h") {
            o->help = true;
            return true;
        } else if (a == u"--ticks") {
            if (!value(&v)) return false;
            if (!toInt(v, &o->ticks) || o->ticks < 0) {
                *error = QStringLiteral("--ticks expects a count of 0 or more, got '%1'").arg(v);
                return false;
            }
        } else if (a == u"--dt") {
            if (!value(&v)) return false;
            bool ok = false;
            o->deltaTime = v.toDouble(&ok);
            if (!ok || o->deltaTime <= 0.0 || o->deltaTime > 10.0) {
                *error =
                    QStringLiteral("--dt expects seconds above 0 (at most 10), got '%1'").arg(v);
                return false;
            }
        } else if (a == u"--at") {
            if (!value(&v)) return false;
            RunnerAction act;
            if (!parseAction(v, &act, error)) return false;
            o->actions.push_back(act);
        } else if (a == u"--watch") {
            if (!value(&v)) return false;
            const QStringList f = v.split(u':');
            qint64 p = -1, q = -1;
            if (f.size() != 2 || !toInt(f[0], &p) || !toInt(f[1], &q) || p < 0 || q < 0) {
                *error = QStringLiteral("--watch expects PART:PIN, got '%1'").arg(v);
                return false;
            }
            o->watches.push_back({int(p), int(q)});
        } else if (a == u"--break") {
            if (!value(&v)) return false;
            qint64 line = -1;
            if (!toInt(v, &line) || line < 0 || line > 32767) {
                *error = QStringLiteral("--break expects a program line number, got '%1'").arg(v);
                return false;
            }
            o->breaks.push_back(qint32(line));
        } else if (a == u"--time") {
            if (!value(&v)) return false;
            o->timeOfDay = QTime::fromString(v, QStringLiteral("H:mm:ss"));
            if (!o->timeOfDay.isValid())
                o->timeOfDay = QTime::fromString(v, QStringLiteral("H:mm"));
            if (!o->timeOfDay.isValid()) {
                *error = QStringLiteral("--time expects HH:MM or HH:MM:SS, got '%1'").arg(v);
                return false;
            }
        } else if (a == u"--save") {
            if (!value(&o->save)) return false;
        } else if (a == u"--audio-out") {
            if (!value(&o->audioOut)) return false;
        } else if (a.startsWith(u"--")) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            positional.append(a);
        }
    }
    if (positional.isEmpty() || positional.size() > 2) {
        *error = QStringLiteral("expected CIRCUIT.dps and an optional PROGRAM.txt");
        return false;
    }
    o->circuit = positional[0];
    if (positional.size() == 2) o->program = positional[1];
    return true;
}

/*
 * Turns the command line into a RunnerOptions and holds the help text that describes the same
 * options. The parser makes one pass from left to right, checking each value as it is read and
 * writing it straight into the caller's struct, then assigns the words left over as circuit and
 * program. Nothing is opened or looked up here: whether files, parts and lines exist is found out
 * by runRunner. After a false return the struct may be half filled and should be dropped.
 */
#include "runner.h"

#include "qt_core_types.h"
#include "sim/scripted_actions.h"

// The caller prints this on standard output for --help and on standard error after a bad argument.
// The defaults quoted here repeat the initialisers in RunnerOptions, and the exit codes repeat
// those returned by main (2) and runRunner (3 and 4), so a change in one place needs the other
// too.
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
        "  --csv FILE           the instrument windows' recordings as CSV (oscilloscope\n"
        "                       traces first, then the single-channel scope's)\n"
        "  --vcd FILE           the same as a value change dump for wave viewers\n"
        "  --help               this text\n"
        "\n"
        "The report lists every MIDI message and clip the program started under \"events\",\n"
        "the checker's findings on the program under \"findings\", and whether the run is\n"
        "paused under \"paused\".\n"
        "\n"
        "Exit status: 0 success, 2 bad arguments, 3 unreadable circuit or program,\n"
        "4 the --save, --audio-out, --csv or --vcd file could not be written.\n");
}

// A repeated single-valued option keeps its last value, while --at, --watch and --break add to
// their lists in the order given.
bool parseRunnerArguments(const QStringList &args, RunnerOptions *o, QString *error) {
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // Takes the next argument as the option's value and moves the loop past it. The reference
        // a still names the option afterwards, so messages can quote it. The value is taken
        // whatever it looks like: in `--save --csv` the file is called "--csv".
        auto value = [&](QString *out) {
            if (i + 1 >= args.size()) {
                *error = QStringLiteral("%1 needs a value").arg(a);
                return false;
            }
            *out = args[++i];
            return true;
        };
        QString v;
        // Help ends parsing with success at once, so later arguments go unchecked and the circuit
        // may be empty; an error in an earlier argument still wins. The caller has to test help
        // before it uses the other fields.
        if (a == u"--help" || a == u"-h") {
            o->help = true;
            return true;
        } else if (a == u"--ticks") {
            if (!value(&v)) return false;
            // Zero is a valid count: the program is started, but no tick is stepped.
            if (!scriptInteger(stdText(v), &o->ticks) || o->ticks < 0) {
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
            std::string actionError;
            if (!parseScriptedAction(stdText(v), &act, &actionError)) {
                *error = qtText(actionError);
                return false;
            }
            // Order matters here, since several actions at one tick run in the order they were
            // given.
            o->actions.push_back(act);
        } else if (a == u"--watch") {
            if (!value(&v)) return false;
            // "3:2" splits into part 3 and pin 2; "3" or "3:2:1" gives the wrong number of fields
            // and is refused. A well-formed pair that matches no pin passes here and becomes a
            // note in the report.
            const QStringList f = v.split(u':');
            std::int64_t p = -1, q = -1;
            if (f.size() != 2 || !scriptInteger(stdText(f[0]), &p) ||
                !scriptInteger(stdText(f[1]), &q) || p < 0 || q < 0) {
                *error = QStringLiteral("--watch expects PART:PIN, got '%1'").arg(v);
                return false;
            }
            o->watches.push_back({int(p), int(q)});
        } else if (a == u"--break") {
            if (!value(&v)) return false;
            std::int64_t line = -1;
            // The upper bound also keeps the narrowing to qint32 below from losing anything.
            if (!scriptInteger(stdText(v), &line) || line < 0 || line > 32767) {
                *error = QStringLiteral("--break expects a program line number, got '%1'").arg(v);
                return false;
            }
            o->breaks.push_back(qint32(line));
        } else if (a == u"--time") {
            if (!value(&v)) return false;
            // The longer form is tried first, and its failure leaves an invalid time that the
            // second attempt replaces. "8:05" fails with seconds, then parses as 08:05:00.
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
        } else if (a == u"--csv") {
            if (!value(&o->csv)) return false;
        } else if (a == u"--vcd") {
            if (!value(&o->vcd)) return false;
        } else if (a.startsWith(u"--")) {
            *error = QStringLiteral("unknown option %1").arg(a);
            return false;
        } else {
            // Only a leading double dash marks an unknown option, so a word such as "-x" lands
            // here and counts as a file name.
            positional.append(a);
        }
    }
    // Counted after the loop because files and options may be mixed freely; among the files, the
    // first is the circuit and the second the program.
    if (positional.isEmpty() || positional.size() > 2) {
        *error = QStringLiteral("expected CIRCUIT.dps and an optional PROGRAM.txt");
        return false;
    }
    o->circuit = positional[0];
    if (positional.size() == 2) o->program = positional[1];
    return true;
}

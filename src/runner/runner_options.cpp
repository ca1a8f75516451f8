/*
 * Turns the command line into RunnerOptions and holds the usage text. The parser walks the
 * arguments once from left to right: an option that needs a value consumes the next argument, and
 * other words are kept as positional names until the end. The first bad argument ends parsing with
 * a message, and whatever was stored before it remains in the options, so they are meant for use
 * only after a true result.
 */
#include "runner.h"

#include "base/text.h"
#include "sim/scripted_actions.h"

#include <fmt/format.h>

#include <locale>
#include <sstream>

// The defaults and exit codes are typed into this text by hand. A change to the initial values in
// RunnerOptions or to the codes in runRunner has to be repeated here.
std::string runnerUsage() {
    return std::string(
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

namespace {
// A decimal number as the command line writes it, read the same under any
// locale; names such as "nan" and "inf" are no length of time.
bool commandLineDouble(const std::string &text, double *out) {
    // The shape is checked by hand first, and only then does a stream convert the text. For
    // "1.5e-3" the scan counts two mantissa digits and one exponent digit and stops at index 6,
    // the length, so the text is accepted.
    const std::string t = trimmed(text);
    std::size_t i = 0;
    // Moves the shared index past a run of digits and returns how many there were, possibly zero.
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
        return i - from;
    };
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < t.size() && t[i] == '.') {
        ++i;
        mantissa += digits();
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while "." and "+" have
    // none and are refused.
    if (mantissa == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (digits() == 0) return false;
    }
    // Anything left over is an error: "0.01s" stops at index 4 of 5.
    if (i != t.size()) return false;
    std::istringstream in(t);
    // A stream starts with the global locale, which may expect another decimal mark, so the
    // classic one is set before reading.
    in.imbue(std::locale::classic());
    double d = 0.0;
    in >> d;
    // Well-formed text can still be out of range, as "1e999" is; the stream reports that as a
    // failure.
    if (in.fail()) return false;
    *out = d;
    return true;
}

// H:mm:ss or H:mm, hours 0 to 23 in one or two digits.
bool timeOfDay(const std::string &text, int *seconds) {
    const std::vector<std::string> f = splitString(text, ':');
    if (f.size() != 2 && f.size() != 3) return false;
    // The seconds stay 0 when only hours and minutes are given.
    int parts[3] = {0, 0, 0};
    for (std::size_t k = 0; k < f.size(); ++k) {
        const std::string &d = f[k];
        // Only the hour may have a single digit. "9:05" passes and becomes 9 * 3600 + 5 * 60 =
        // 32700, while "9:5" is refused.
        if (d.empty() || d.size() > 2 || (k > 0 && d.size() != 2)) return false;
        for (const char c : d)
            if (c < '0' || c > '9') return false;
        // The checks above leave one or two digits, so stoi can neither throw nor overflow.
        parts[k] = std::stoi(d);
    }
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
    *seconds = parts[0] * 3600 + parts[1] * 60 + parts[2];
    return true;
}
} // namespace

bool parseRunnerArguments(const std::vector<std::string> &args, RunnerOptions *o,
                          std::string *error) {
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Captures the loop index by reference, so taking a value also skips it in the walk. The
        // next argument is taken as it stands, dashes included; that way "--ticks -5" reaches the
        // range check of --ticks and gets its message, not the one for an unknown option.
        auto value = [&](std::string *out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Returns before the remaining arguments and the positional count are looked at. The
            // circuit name may therefore be empty, and a caller has to test `help` before starting
            // a run.
            o->help = true;
            return true;
        } else if (a == "--ticks") {
            if (!value(&v)) return false;
            std::int64_t ticks = -1;
            if (!scriptInteger(v, &ticks) || ticks < 0) {
                *error = fmt::format("--ticks expects a count of 0 or more, got '{}'", v);
                return false;
            }
            o->ticks = ticks;
        } else if (a == "--dt") {
            if (!value(&v)) return false;
            // The value is written to the options before its range is tested, so a refused length
            // remains there. Zero must not pass: the report divides event times by the tick
            // length.
            if (!commandLineDouble(v, &o->deltaTime) || o->deltaTime <= 0.0 ||
                o->deltaTime > 10.0) {
                *error = fmt::format("--dt expects seconds above 0 (at most 10), got '{}'", v);
                return false;
            }
        } else if (a == "--at") {
            if (!value(&v)) return false;
            RunnerAction act;
            std::string actionError;
            if (!parseScriptedAction(v, &act, &actionError)) {
                *error = actionError;
                return false;
            }
            // Kept in command-line order, which decides between actions at the same tick.
            o->actions.push_back(act);
        } else if (a == "--watch") {
            if (!value(&v)) return false;
            const std::vector<std::string> f = splitString(v, ':');
            std::int64_t p = -1, q = -1;
            if (f.size() != 2 || !scriptInteger(f[0], &p) || !scriptInteger(f[1], &q) || p < 0 ||
                q < 0) {
                *error = fmt::format("--watch expects PART:PIN, got '{}'", v);
                return false;
            }
            // The circuit is not loaded yet, so only the form is checked here. runRunner later
            // adds a note for a pair that names no pin.
            o->watches.push_back({int(p), int(q)});
        } else if (a == "--break") {
            if (!value(&v)) return false;
            std::int64_t line = -1;
            // The upper bound also makes the narrowing to 32 bits below lossless.
            if (!scriptInteger(v, &line) || line < 0 || line > 32767) {
                *error = fmt::format("--break expects a program line number, got '{}'", v);
                return false;
            }
            o->breaks.push_back(std::int32_t(line));
        } else if (a == "--time") {
            if (!value(&v)) return false;
            if (!timeOfDay(v, &o->timeOfDay)) {
                *error = fmt::format("--time expects HH:MM or HH:MM:SS, got '{}'", v);
                return false;
            }
        } else if (a == "--save") {
            if (!value(&o->save)) return false;
        } else if (a == "--audio-out") {
            if (!value(&o->audioOut)) return false;
        } else if (a == "--csv") {
            if (!value(&o->csv)) return false;
        } else if (a == "--vcd") {
            if (!value(&o->vcd)) return false;
        } else if (a.rfind("--", 0) == 0) {
            *error = "unknown option " + a;
            return false;
        } else {
            // Only words that begin with two dashes count as unknown options; "-x" lands here and
            // is treated as a file name.
            positional.push_back(a);
        }
    }
    // Counted after the walk, so the names may stand before, between or after the options.
    if (positional.empty() || positional.size() > 2) {
        *error = "expected CIRCUIT.dps and an optional PROGRAM.txt";
        return false;
    }
    o->circuit = positional[0];
    // Without a second name the program stays empty, and runRunner then neither reads a program
    // nor presses Run by itself.
    if (positional.size() == 2) o->program = positional[1];
    return true;
}

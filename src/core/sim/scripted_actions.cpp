/*
 * Turns the text of a scripted action into a ScriptedAction and carries it out on a simulator.
 * parseScriptedAction() splits the text at colons and checks the number of fields and their values
 * for the verb, reading numbers with scriptInteger() and scriptNumber(). applyScriptedAction()
 * then picks the circuit or simulator call by the same verb strings, so a new verb needs a branch
 * in both. Whether a part exists and has the right class is found out only when applying, since
 * parsing has no circuit to ask.
 */
#include "sim/scripted_actions.h"

#include "base/text.h"
#include "sim/simulator.h"

#include <fmt/format.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
// The part an action names, if it is of the class the action needs.
template <typename T> T *actionPart(Circuit &c, int index) {
    return index >= 0 && index < c.partCount() ? partAs<T>(c.partAt(index)) : nullptr;
}

// Only ASCII blanks surround a number on a command line; a no-break or an
// ideographic space makes it no number.
std::string_view withoutBlanks(std::string_view s) {
    constexpr std::string_view blanks = " \t\n\v\f\r";
    const std::size_t a = s.find_first_not_of(blanks);
    if (a == std::string_view::npos) return {};
    // A first non-blank was found, so the search from the end finds one too and the length is at
    // least 1.
    return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// `b` must be in lower case, as only `a` is folded: setting bit 0x20 turns 'N' (0x4E) into 'n'
// (0x6E).
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if ((a[i] | 0x20) != b[i]) return false;
    return true;
}
} // namespace

bool scriptInteger(std::string_view text, std::int64_t *out) {
    return parseDigitsInt64(withoutBlanks(text), out);
}

// Checks the whole grammar by hand before calling strtod, which by itself would also take
// hexadecimal, "infinity" or a number with other text after it. A sign may stand before "inf" but
// not before "nan".
bool scriptNumber(std::string_view text, double *out) {
    std::string_view s = withoutBlanks(text);
    if (equalsIgnoringCase(s, "nan")) {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) ++i;
    if (equalsIgnoringCase(s.substr(i), "inf")) {
        *out = negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
        return true;
    }
    // [digits][.digits] with at least one digit, then an optional exponent.
    bool nonZero = false;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" do not.
    std::size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits) nonZero |= s[i] != '0';
    // Remembered for the separator swap below; without a point this is the index of the exponent
    // or the end of the text.
    const std::size_t point = i;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits) nonZero |= s[i] != '0';
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i) ++exponentDigits;
        // An exponent mark needs digits of its own: "1e" and "1e+" are refused.
        if (exponentDigits == 0) return false;
    }
    if (i != s.size()) return false;
    // strtod reads the locale's decimal separator: give it that one.
    std::string c(s);
    if (point < c.size() && c[point] == '.') {
        // The separator may be longer than one byte, so it is replaced as a string and not as a
        // character.
        const std::string_view separator = std::localeconv()->decimal_point;
        c.replace(point, 1, separator.empty() ? std::string_view(".") : separator);
    }
    // nonZero tells a written zero from an underflow: "0.00" is accepted, while "1e-400" also
    // comes back as 0 but had a digit other than 0. "1e400" comes back infinite and is refused.
    const double v = std::strtod(c.c_str(), nullptr);
    // Too large, or so small that nothing of it is left: not a number a double holds.
    if (std::isinf(v) || (v == 0.0 && nonZero)) return false;
    *out = v;
    return true;
}

// Fills `a` as it goes, so after a failure it may already hold the tick, verb or part; use it only
// when the result is true.
bool parseScriptedAction(std::string_view text, ScriptedAction *a, std::string *error) {
    const std::vector<std::string> f = splitString(text, ':');
    std::int64_t tick = 0;
    if (f.size() < 2 || !scriptInteger(f[0], &tick) || tick < 1) {
        *error = fmt::format("--at expects TICK:ACTION with TICK >= 1, got '{}'", text);
        return false;
    }
    a->tick = tick;
    a->verb = f[1];
    const std::string &v = a->verb;
    std::int64_t n = 0;
    // `count` is the number of all fields, tick and verb included: 3 for "5:press:2", 4 for
    // "5:key:2:6". The size is tested first, so f[2] exists when it is read.
    auto needPart = [&](std::size_t count) {
        if (f.size() != count || !scriptInteger(f[2], &n) || n < 0) {
            *error = fmt::format("--at {}: expected TICK:{}:PART{}", text, v,
                                 v == "key" || v == "keyup" ? ":K" : "");
            return false;
        }
        a->part = int(n);
        return true;
    };
    if (v == "press" || v == "release" || v == "toggle") return needPart(3);
    if (v == "key" || v == "keyup") {
        if (!needPart(4)) return false;
        // needPart(4) has made sure that f[3] exists. Key 6 is column 1, row 2.
        if (!scriptInteger(f[3], &n) || n < 0 || n > 15) {
            *error = fmt::format("--at {}: key must be 0..15 (column*4+row)", text);
            return false;
        }
        a->key = int(n);
        return true;
    }
    if (v == "knob") {
        if (f.size() != 4 || !scriptInteger(f[2], &n) || n < 0) {
            *error = fmt::format("--at {}: expected TICK:knob:PART:V", text);
            return false;
        }
        a->part = int(n);
        a->value = 0.0;
        const bool ok = scriptNumber(f[3], &a->value);
        if (!ok || a->value < 0.0 || a->value > 1.0) {
            *error = fmt::format("--at {}: knob value must be from 0 to 1", text);
            return false;
        }
        return true;
    }
    // The state travels in `value` as 1 or 0, which applyScriptedAction() compares with 0. Any
    // other argument falls through to the unknown action message.
    if (v == "capture" && f.size() == 3 && (f[2] == "on" || f[2] == "off")) {
        a->value = f[2] == "on" ? 1.0 : 0.0;
        return true;
    }
    // These verbs take no argument, so "5:run:1" is reported as an unknown action.
    if ((v == "run" || v == "pause" || v == "continue" || v == "stop" || v == "step") &&
        f.size() == 2)
        return true;
    *error = fmt::format("--at {}: unknown action", text);
    return false;
}

std::string applyScriptedAction(Simulator &sim, const ScriptedAction &a,
                                const std::vector<std::string> &program) {
    Circuit &c = sim.circuit();
    const std::string &v = a.verb;
    // Both verbs of a pair share a branch, and the comparison with the verb gives the new state.
    if (v == "press" || v == "release") {
        auto *b = actionPart<PushButton>(c, a.part);
        if (!b) return fmt::format("part {} is not a push button", a.part);
        c.setButtonPressed(b, v == "press");
    } else if (v == "key" || v == "keyup") {
        auto *k = actionPart<Keypad>(c, a.part);
        if (!k) return fmt::format("part {} is not a keypad", a.part);
        c.setKeyPressed(k, a.key, v == "key");
    } else if (v == "toggle") {
        auto *s = actionPart<ToggleSwitch>(c, a.part);
        if (!s) return fmt::format("part {} is not a toggle switch", a.part);
        // Flips the state the switch has now, so the result depends on the actions before it.
        c.setSwitchClosed(s, !s->closed);
    } else if (v == "knob") {
        auto *r = actionPart<Potentiometer>(c, a.part);
        if (!r) return fmt::format("part {} is not a potentiometer", a.part);
        c.setKnobValue(r, a.value);
    } else if (v == "run") {
        sim.run(program);
    } else if (v == "pause") {
        sim.pause();
    } else if (v == "continue") {
        sim.resume();
    } else if (v == "stop") {
        // Only leaves a request: the run ends in a later tick, when the microcontroller's step
        // serves it.
        sim.stop();
    } else if (v == "step") {
        // Has an effect only while a run is paused; the statement itself is executed by the next
        // tick that steps the microcontroller.
        sim.step();
    } else if (v == "capture") {
        setCapturing(sim, a.value != 0.0);
    }
    return {};
}

void setCapturing(Simulator &sim, bool on) {
    for (InstrumentTraces *t : {&sim.scopeTraces(), &sim.audioTraces()}) {
        // Traces already in the wanted state are left alone, so a repeated "capture:on" does not
        // start them again.
        if (on && !t->capturing()) t->startCapture();
        if (!on && t->capturing()) t->stopCapture();
    }
}

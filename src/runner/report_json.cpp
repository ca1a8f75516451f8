/*
 * Turns a tree of values into indented JSON text. toJson() starts write() at depth 0, and write()
 * calls itself for the contents of arrays and objects, appending to one string handed down the
 * whole way. Doubles go through jsonNumber(), while string values and object keys share
 * writeString() and so the same escaping.
 */
#include "report_json.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

JsonValue JsonValue::stringArray(const std::vector<std::string> &texts) {
    JsonValue a = array();
    for (const std::string &t : texts) a.append(t);
    return a;
}

// Subscripting, even just to read, makes this value an object; write() then goes by the new type
// and ignores a scalar or elements held before.
JsonValue &JsonValue::operator[](const std::string &key) {
    m_type = Type::Object;
    return m_members[key];
}

// Infinities and NaN become null, as JSON has no number for them.
std::string jsonNumber(double d) {
    if (!std::isfinite(d)) return "null";
    // Whole numbers up to 2^53, where every integer is exact, print as integers
    // (negative zero too).
    if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
        return fmt::format("{}", static_cast<std::int64_t>(d));
    // fmt's shortest form carries the fewest digits that read back to the same
    // value; they are laid out again here as the report always printed them.
    const std::string shortest = fmt::format("{}", d);
    std::string sign, digits;
    // Zero or negative when zeros follow the point before the first digit: 0.00123 gives digits
    // 123 and point -2.
    int point = 0; // digits before the decimal point
    bool seenPoint = false;
    std::size_t i = 0;
    for (; i < shortest.size() && shortest[i] != 'e'; ++i) {
        const char c = shortest[i];
        if (c == '-')
            sign = "-";
        else if (c == '.')
            seenPoint = true;
        else if (c == '0' && digits.empty())
            point -= seenPoint ? 1 : 0;
        else {
            digits += c;
            if (!seenPoint) ++point;
        }
    }
    // An exponent shifts the point: 1.5e-07 has point 1 from its digits, then 1 - 7 = -6.
    if (i < shortest.size()) point += std::atoi(shortest.c_str() + i + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return "0"; // zero of either sign
    const int count = int(digits.size());
    const int exponent = point - 1;

    std::string positional;
    if (point <= 0)
        positional = "0." + std::string(std::size_t(-point), '0') + digits;
    else if (point >= count)
        positional = digits + std::string(std::size_t(point - count), '0');
    else
        positional = digits.substr(0, std::size_t(point)) + "." + digits.substr(std::size_t(point));

    std::string scientific = digits.substr(0, 1);
    if (count > 1) scientific += "." + digits.substr(1);
    scientific += fmt::format("e{}{:02d}", exponent < 0 ? '-' : '+', std::abs(exponent));

    // The shorter form wins and a tie goes to the positional one: 0.001 stays as it is against
    // 1e-03, but 0.0001 becomes 1e-04.
    return sign + (positional.size() <= scientific.size() ? positional : scientific);
}

namespace {
void writeString(std::string &out, const std::string &s) {
    out += '"';
    for (const char c : s) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the control
        // character test below; unsigned, they are copied unchanged.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20)
                out += fmt::format("\\u{:04x}", u);
            else
                out += c;
        }
    }
    out += '"';
}
} // namespace

// The opening bracket goes wherever the text stands, such as after a key; indent is the nesting
// depth, four spaces a level, and places the contents and the closing bracket.
void JsonValue::write(std::string &out, int indent) const {
    switch (m_type) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += m_bool ? "true" : "false"; break;
    case Type::Integer: out += std::to_string(m_integer); break;
    case Type::Double: out += jsonNumber(m_double); break;
    case Type::String: writeString(out, m_string); break;
    case Type::Array:
    case Type::Object: {
        const bool isArray = m_type == Type::Array;
        out += isArray ? "[\n" : "{\n";
        const std::string inner(std::size_t(4 * (indent + 1)), ' ');
        bool first = true;
        // The comma is written before each item except the first, so none trails after the last.
        const auto next = [&] {
            if (!first) out += ",\n";
            first = false;
            out += inner;
        };
        if (isArray) {
            for (const JsonValue &v : m_elements) {
                next();
                v.write(out, indent + 1);
            }
        } else {
            for (const auto &[key, v] : m_members) {
                next();
                writeString(out, key);
                out += ": ";
                v.write(out, indent + 1);
            }
        }
        // An empty container skips this, since the newline after its opening bracket already ended
        // the line.
        if (!first) out += '\n';
        out += std::string(std::size_t(4 * indent), ' ');
        out += isArray ? ']' : '}';
        break;
    }
    }
}

std::string JsonValue::toJson() const {
    std::string out;
    write(out, 0);
    out += '\n';
    return out;
}

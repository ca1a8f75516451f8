#pragma once
// A small JSON tree for the runner's report, printed in the indented layout
// the desktop's report always had (four-space indents, keys in sorted order,
// integers and doubles told apart, shortest round-trip doubles), so that
// scripts comparing reports byte for byte keep working on every front end.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class JsonValue {
public:
    enum class Type { Null, Bool, Integer, Double, String, Array, Object };

    JsonValue() = default;
    JsonValue(bool b) : m_type(Type::Bool), m_bool(b) {}
    JsonValue(int i) : m_type(Type::Integer), m_integer(i) {}
    JsonValue(double d) : m_type(Type::Double), m_double(d) {}
    JsonValue(std::string s) : m_type(Type::String), m_string(std::move(s)) {}
    JsonValue(const char *s) : JsonValue(std::string(s)) {}
    static JsonValue array() { return JsonValue(Type::Array); }
    static JsonValue object() { return JsonValue(Type::Object); }
    static JsonValue stringArray(const std::vector<std::string> &texts);

    Type type() const { return m_type; }
    // Object members, made on first use.
    JsonValue &operator[](const std::string &key);
    const std::map<std::string, JsonValue> &members() const { return m_members; }
    void append(JsonValue v) { m_elements.push_back(std::move(v)); }

    // The document text with a final line break, as for a whole report.
    std::string toJson() const;

private:
    explicit JsonValue(Type t) : m_type(t) {}
    void write(std::string &out, int indent) const;

    Type m_type = Type::Null;
    bool m_bool = false;
    std::int64_t m_integer = 0;
    double m_double = 0.0;
    std::string m_string;
    std::vector<JsonValue> m_elements;
    std::map<std::string, JsonValue> m_members;
};

// A double as the report prints it: a whole number up to 2^53 as an integer,
// any other as the shortest digits that read back to the same value, in
// positional or exponent form, whichever is shorter; null when not finite.
std::string jsonNumber(double d);

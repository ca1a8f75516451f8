#pragma once
// Which statement a preprocessed VAREDUD statement is, for the executor that
// runs it and the checker that judges it, so the two never disagree.
//
// The dialect recognises a statement by a few of its first characters, not by
// the whole word: GOSUB is any statement with G first and S third. The keyword
// table spells each statement out and marks those characters: a capital letter
// or a symbol must stand at its place, a small letter only completes the word
// for the reader and is not compared. The first entry that matches wins, so a
// narrower spelling comes before a wider one of the same letter (RT and ReM
// before Return). A statement's operand starts right after its spelling.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

enum class Statement : std::uint8_t {
    Unknown, // matches no entry: the statement does nothing
    Assign,
    Backward,
    SpeakTime,
    Ddr,
    End,
    Forward,
    For,
    Gosub,
    Goto,
    If,
    Key,
    Led,
    Left,
    Motor,
    Next,
    Print,
    Port,
    Play,
    Right,
    Rem,
    Return,
    StopMotors,
    EvaluateOnly, // accepted; the value is dropped, its pin reads still act
    EvaluatePair, // as EvaluateOnly, for two expressions cut at a comma
    ServosE,
    ServosX,
    Voice,
    Wait,
};

struct StatementKeyword {
    std::string_view spelling;
    Statement statement;
    // Where the statement's operand (expression, variable or port letter) starts.
    int operand() const { return int(spelling.size()); }
};

namespace statement_keywords {
// A character of a spelling that is compared with the statement.
constexpr bool compared(char c) {
    return !(c >= 'a' && c <= 'z');
}

// clang-format off
inline constexpr StatementKeyword Table[] = {
    // Any statement whose second character is "=", whatever its first.
    {"v=", Statement::Assign},
    {"Bk", Statement::Backward},
    {"ClOck", Statement::SpeakTime},
    {"DDr", Statement::Ddr},
    {"End", Statement::End},
    {"FD", Statement::Forward},
    {"For", Statement::For},
    {"GoSub", Statement::Gosub},
    {"Goto", Statement::Goto},
    {"If", Statement::If},
    {"Key", Statement::Key},
    {"LeD", Statement::Led},
    {"Lt", Statement::Left},
    {"Motor", Statement::Motor},
    {"Next", Statement::Next},
    {"PRint", Statement::Print},
    {"POrt", Statement::Port},
    {"PLay", Statement::Play},
    {"RT", Statement::Right},
    {"ReM", Statement::Rem},
    {"Return", Statement::Return},
    {"STX", Statement::StopMotors},
    // The SE forms without a name of their own: x stands for any character.
    {"SExW", Statement::EvaluateOnly},
    {"SExPC", Statement::EvaluateOnly},
    {"SExBG", Statement::EvaluateOnly},
    {"SExXY", Statement::EvaluatePair},
    {"SErvoE", Statement::ServosE},
    {"SErvoX", Statement::ServosX},
    {"TA", Statement::EvaluateOnly},
    {"TR", Statement::EvaluateOnly},
    {"VOiceX", Statement::Voice},
    {"Wait", Statement::Wait},
};
// clang-format on
inline constexpr StatementKeyword NoKeyword{"", Statement::Unknown};
inline constexpr std::size_t Count = std::size(Table);

// The entries a statement can match, by its first character: those whose first
// character is that one or is not compared, in table order. Characters from
// 0x80 on, like 0, can only match an entry whose first character is not
// compared, so they share slot 0. Each candidate lists the characters it
// compares after the first, which its slot has already matched.
constexpr int MostCompared = 4;
struct Candidate {
    const StatementKeyword *keyword = nullptr;
    std::uint8_t count = 0;
    std::uint8_t position[MostCompared] = {};
    char character[MostCompared] = {};
};
constexpr Candidate candidateOf(std::size_t entry) {
    Candidate candidate;
    candidate.keyword = &Table[entry];
    const std::string_view spelling = Table[entry].spelling;
    for (std::size_t i = 1; i < spelling.size(); ++i)
        if (compared(spelling[i])) {
            candidate.position[candidate.count] = std::uint8_t(i);
            candidate.character[candidate.count] = spelling[i];
            ++candidate.count;
        }
    return candidate;
}
constexpr std::size_t comparedAfterFirst(std::string_view spelling) {
    std::size_t n = 0;
    for (std::size_t i = 1; i < spelling.size(); ++i) n += compared(spelling[i]);
    return n;
}
static_assert(std::all_of(std::begin(Table), std::end(Table),
                          [](const StatementKeyword &k) {
                              return comparedAfterFirst(k.spelling) <= MostCompared;
                          }),
              "a spelling compares more characters than a candidate holds");

constexpr bool mayStartWith(std::string_view spelling, char c) {
    return !compared(spelling[0]) || spelling[0] == c;
}
constexpr std::size_t mostCandidates() {
    std::size_t most = 0;
    for (int c = 0; c < 0x80; ++c) {
        std::size_t n = 0;
        for (const StatementKeyword &k : Table) n += mayStartWith(k.spelling, char(c));
        most = std::max(most, n);
    }
    return most;
}
struct Candidates {
    std::uint8_t count = 0;
    Candidate candidate[mostCandidates()];
};
inline constexpr auto ByFirst = [] {
    struct Index {
        Candidates slot[0x80];
    } index{};
    for (int c = 0; c < 0x80; ++c)
        for (std::size_t e = 0; e < Count; ++e)
            if (mayStartWith(Table[e].spelling, char(c)))
                index.slot[c].candidate[index.slot[c].count++] = candidateOf(e);
    return index;
}();

template <typename Char> char32_t characterAt(std::basic_string_view<Char> s, std::size_t i) {
    return i < s.size() ? char32_t(std::make_unsigned_t<Char>(s[i])) : 0;
}
} // namespace statement_keywords

// The statement `s` is, as the executor runs it; characters past the end of `s`
// read as the terminator. Only ASCII characters are ever compared, so a UTF-8
// text and its UTF-32 form agree as far as their first characters are ASCII.
template <typename Char>
const StatementKeyword &recogniseStatement(std::basic_string_view<Char> s) {
    using namespace statement_keywords;
    const char32_t first = characterAt(s, 0);
    const Candidates &candidates = ByFirst.slot[first < 0x80 ? first : 0];
    for (int k = 0; k < candidates.count; ++k) {
        const Candidate &candidate = candidates.candidate[k];
        int i = 0;
        while (i < candidate.count &&
               characterAt(s, candidate.position[i]) == char32_t(candidate.character[i]))
            ++i;
        if (i == candidate.count) return *candidate.keyword;
    }
    return NoKeyword;
}

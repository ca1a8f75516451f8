#include "sim/debugger.h"

#include "base/text.h"
#include "basic/program_table.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
std::string waitName(const InterpreterRegisters &r) {
    if (!r.waiting) return "无";
    static const char *const kinds[] = {"WAIT", "前进", "后退", "左转", "右转", "演奏", "报时"};
    const std::string kind =
        r.waitKind < 7 ? std::string(kinds[r.waitKind]) : std::to_string(int(r.waitKind));
    if (r.waitKind <= WaitRight) return fmt::format("{}，剩 {} 拍", kind, r.waitCounter);
    return kind;
}

std::string gosubStack(const InterpreterRegisters &r) {
    std::string lines;
    for (int i = 0; i < std::min<int>(r.gosubDepth, InterpreterRegisters::GosubCapacity); ++i) {
        if (i > 0) lines += ", ";
        lines += std::to_string(r.gosubStack[i]);
    }
    return lines.empty() ? "空" : lines;
}
} // namespace

std::string tickRateName(int perSecond) {
    if (perSecond <= 0) return "标准速度";
    return fmt::format("每秒 {} 拍", perSecond);
}

std::vector<RegisterRow> registerRows(const InterpreterRegisters &now,
                                      const InterpreterRegisters &before) {
    std::vector<RegisterRow> rows;
    rows.reserve(40);
    rows.push_back({"等待", waitName(now), waitName(now) != waitName(before)});
    // A FOR is in use once it has recorded its line; its limit is what NEXT
    // compares with.
    for (int i = 0; i < 26; ++i) {
        if (now.forLine[i] == 0) continue;
        rows.push_back(
            {fmt::format("FOR {} 终值", char('A' + i)),
             fmt::format("{}（行号 {}）", now.forLimit[i], now.forLine[i]),
             now.forLimit[i] != before.forLimit[i] || now.forLine[i] != before.forLine[i]});
    }
    rows.push_back(
        {"GOSUB 层数", std::to_string(now.gosubDepth), now.gosubDepth != before.gosubDepth});
    rows.push_back({"GOSUB 返回行", gosubStack(now), gosubStack(now) != gosubStack(before)});
    rows.push_back({"KEY 移调", std::to_string(now.keyOffset), now.keyOffset != before.keyOffset});
    // The variables last: the rows about the run stay in sight above them.
    for (int i = 0; i < 26; ++i)
        rows.push_back({std::string(1, char('A' + i)), std::to_string(now.vars[i]),
                        now.vars[i] != before.vars[i]});
    return rows;
}

namespace {
// A letter glued to another letter or digit is part of a longer word (a
// keyword, a port name, ADC0); full-width forms are folded before this, and
// Chinese text next to a letter counts as a word's part as a letter would.
bool wordChar(char32_t c) {
    if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return !isSpaceChar(c) && !(c >= 0x3000 && c <= 0x303F);
}
} // namespace

std::string variablesIn(const std::vector<std::string> &editorLines) {
    std::string letters;
    for (const std::string &line : editorLines) {
        std::string written;
        if (ProgramTable::parseProgramLine(ProgramTable::foldFullWidth(line), nullptr, &written) !=
            LineValid)
            continue;
        const std::u32string s = toUtf32(toUpperAscii(ProgramTable::dequote(written)));
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char32_t c = s[i];
            if (c < 'A' || c > 'Z') continue;
            const bool before = i > 0 && wordChar(s[i - 1]);
            const bool after = i + 1 < s.size() && wordChar(s[i + 1]);
            if (!before && !after && letters.find(char(c)) == std::string::npos) letters += char(c);
        }
    }
    std::sort(letters.begin(), letters.end());
    return letters;
}

bool rowListed(const RegisterRow &row, const std::string &listed) {
    const bool variable = row.name.size() == 1 && row.name[0] >= 'A' && row.name[0] <= 'Z';
    return !variable || row.value != "0" || listed.find(row.name[0]) != std::string::npos;
}

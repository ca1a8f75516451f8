#include "sim/debugger.h"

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

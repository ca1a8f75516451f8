#include "sim/debugger.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
std::string waitName(const InterpreterRegisters &r) {
    if (!r.Waiting) return "无";
    static const char *const kinds[] = {"WAIT", "前进", "后退", "左转", "右转", "演奏", "报时"};
    const std::string kind =
        r.WaitKind < 7 ? std::string(kinds[r.WaitKind]) : std::to_string(int(r.WaitKind));
    if (r.WaitKind <= WaitRight) return fmt::format("{}，剩 {} 拍", kind, r.WaitCounter);
    return kind;
}

std::string gosubStack(const InterpreterRegisters &r) {
    std::string lines;
    for (int i = 0; i < std::min<int>(r.GosubDepth, InterpreterRegisters::GosubCapacity); ++i) {
        if (i > 0) lines += ", ";
        lines += std::to_string(r.GosubStack[i]);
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
        if (now.ForLine[i] == 0) continue;
        rows.push_back(
            {fmt::format("FOR {} 终值", char('A' + i)),
             fmt::format("{}（行号 {}）", now.ForLimit[i], now.ForLine[i]),
             now.ForLimit[i] != before.ForLimit[i] || now.ForLine[i] != before.ForLine[i]});
    }
    rows.push_back(
        {"GOSUB 层数", std::to_string(now.GosubDepth), now.GosubDepth != before.GosubDepth});
    rows.push_back({"GOSUB 返回行", gosubStack(now), gosubStack(now) != gosubStack(before)});
    rows.push_back({"KEY 移调", std::to_string(now.KeyOffset), now.KeyOffset != before.KeyOffset});
    // The variables last: the rows about the run stay in sight above them.
    for (int i = 0; i < 26; ++i)
        rows.push_back({std::string(1, char('A' + i)), std::to_string(now.Vars[i]),
                        now.Vars[i] != before.Vars[i]});
    return rows;
}

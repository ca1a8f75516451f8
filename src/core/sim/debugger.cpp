#include "sim/debugger.h"

#include <QStringList>

#include <algorithm>

namespace {
QString waitName(const InterpreterRegisters &r) {
    if (!r.Waiting) return QStringLiteral("无");
    static const char *const kinds[] = {"WAIT", "前进", "后退", "左转", "右转", "演奏", "报时"};
    const QString kind =
        r.WaitKind < 7 ? QString::fromUtf8(kinds[r.WaitKind]) : QString::number(r.WaitKind);
    if (r.WaitKind <= WaitRight) return QStringLiteral("%1，剩 %2 拍").arg(kind).arg(r.WaitCounter);
    return kind;
}

QString gosubStack(const InterpreterRegisters &r) {
    QStringList lines;
    for (int i = 0; i < std::min<int>(r.GosubDepth, InterpreterRegisters::GosubCapacity); ++i)
        lines << QString::number(r.GosubStack[i]);
    return lines.isEmpty() ? QStringLiteral("空") : lines.join(QStringLiteral(", "));
}
} // namespace

QString tickRateName(int perSecond) {
    if (perSecond <= 0) return QStringLiteral("标准速度");
    return QStringLiteral("每秒 %1 拍").arg(perSecond);
}

std::vector<RegisterRow> registerRows(const InterpreterRegisters &now,
                                      const InterpreterRegisters &before) {
    std::vector<RegisterRow> rows;
    rows.reserve(40);
    rows.push_back({QStringLiteral("等待"), waitName(now), waitName(now) != waitName(before)});
    // A FOR is in use once it has recorded its line; its limit is what NEXT
    // compares with.
    for (int i = 0; i < 26; ++i) {
        if (now.ForLine[i] == 0) continue;
        rows.push_back(
            {QStringLiteral("FOR %1 终值").arg(QChar(u'A' + i)),
             QStringLiteral("%1（行号 %2）").arg(now.ForLimit[i]).arg(now.ForLine[i]),
             now.ForLimit[i] != before.ForLimit[i] || now.ForLine[i] != before.ForLine[i]});
    }
    rows.push_back({QStringLiteral("GOSUB 层数"), QString::number(now.GosubDepth),
                    now.GosubDepth != before.GosubDepth});
    rows.push_back(
        {QStringLiteral("GOSUB 返回行"), gosubStack(now), gosubStack(now) != gosubStack(before)});
    rows.push_back({QStringLiteral("KEY 移调"), QString::number(now.KeyOffset),
                    now.KeyOffset != before.KeyOffset});
    // The variables last: the rows about the run stay in sight above them.
    for (int i = 0; i < 26; ++i)
        rows.push_back({QString(QChar(u'A' + i)), QString::number(now.Vars[i]),
                        now.Vars[i] != before.Vars[i]});
    return rows;
}

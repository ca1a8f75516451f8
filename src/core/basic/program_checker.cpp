#include "basic/program_checker.h"

#include "basic/program_checker_statements.h"
#include "basic/program_table.h"

#include <algorithm>
#include <map>
#include <set>

namespace {
constexpr int MaxLineNumber = 32766; // the executor keeps the line in 16 bits

const QString Example = QStringLiteral("10 REM \"PRINT A\"");

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isAsciiLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// A line counts as a program line when, after leading blanks, it starts with a
// digit (or a sign and a digit) and looks like an attempt at one: a quote, a
// REM in any case, a word after the number, or the number alone. A Chinese
// comment that happens to start with a number ("2 位数码管……") stays silent.
bool looksLikeProgramLine(const QString &folded) {
    int i = 0;
    while (i < folded.size() && (folded[i] == u' ' || folded[i] == u'\t')) ++i;
    if (i < folded.size() && (folded[i] == u'+' || folded[i] == u'-')) ++i;
    if (i >= folded.size() || !isDigit(folded[i])) return false;
    if (folded.contains(u'"') || folded.contains(u'\'') ||
        folded.contains(QStringLiteral("REM"), Qt::CaseInsensitive))
        return true;
    // A word after the number counts only on a line without Chinese: "4 LED 灯"
    // is a note, "10 PRINT A" a program line that lost its REM and quotes.
    const QStringList f = ProgramTable::SplitFields(folded);
    const bool ascii =
        std::all_of(folded.begin(), folded.end(), [](QChar c) { return c.unicode() < 0x80; });
    return f.size() == 1 || (ascii && f.size() > 1 && isAsciiLetter(f[1][0]));
}

// Why a quoted statement is not one double-quoted string.
QString quoteProblem(const QString &f2) {
    if (f2.startsWith(u'\''))
        return QStringLiteral("语句要用双引号括起来，不能用单引号，应写成 %1").arg(Example);
    if (!f2.startsWith(u'"'))
        return QStringLiteral("语句要放在一对双引号里，应写成 %1").arg(Example);
    if (f2 == QStringLiteral("\"\""))
        return QStringLiteral("引号里没有语句，应写成 %1").arg(Example);
    const int i = ProgramTable::ClosingQuote(f2, 0);
    if (i >= f2.size())
        return QStringLiteral("缺少右引号，语句要用一对双引号括起来，应写成 %1").arg(Example);
    const QString after = f2.mid(i + 1);
    if (after.contains(u'"'))
        return QStringLiteral("语句中间的双引号要连写两个（\"\"），否则语句在第二个引号处就结束了");
    return QStringLiteral("右引号后面的注释要先空一格，例如 10 REM \"PRINT A\" 注释");
}

// Why a line that looks like a program line is not one, told in the order a
// student reads the line: the number, then REM, then the quoted statement (the
// table's code is the highest failing test, which is not always the first).
QString formatProblem(const QString &folded) {
    const QStringList f = ProgramTable::SplitFields(folded);
    int digits = 0;
    while (digits < f[0].size() && isDigit(f[0][digits])) ++digits;
    if (digits > 0 && digits < f[0].size() && isAsciiLetter(f[0][digits]))
        return QStringLiteral("行号后面要空一格再写 REM，应写成 %1 REM …").arg(f[0].left(digits));
    qint32 number = 0;
    const int code = ProgramTable::ParseProgramLine(f[0] + QStringLiteral(" REM \"X\""), &number);
    if (code != LineValid) return QStringLiteral("行号“%1”不是整数，应写成 %2").arg(f[0], Example);
    if (f.size() < 2)
        return QStringLiteral("只有行号，还要写 REM 和带引号的语句，例如 %1").arg(Example);
    if (!f[1].startsWith(QStringLiteral("REM"))) {
        if (f[1].startsWith(QStringLiteral("REM"), Qt::CaseInsensitive))
            return QStringLiteral("REM 要大写，应写成 %1 REM %2").arg(f[0], f.mid(2).join(u' '));
        // The rest of the line is what the student meant to run.
        const QString rest = f.mid(1).join(u' ');
        const QString quoted = rest.startsWith(u'"') ? rest : ProgramTable::Quote(rest);
        return QStringLiteral("行号后面要写 REM，语句放在双引号里，应写成 %1 REM %2")
            .arg(f[0], quoted);
    }
    if (f.size() < 3) return QStringLiteral("REM 后面缺少带引号的语句，例如 %1").arg(Example);
    if (!f[2].startsWith(u'"') && !f[2].startsWith(u'\''))
        return QStringLiteral("语句要放在一对双引号里，应写成 %1 %2 %3")
            .arg(f[0], f[1], ProgramTable::Quote(f.mid(2).join(u' ')));
    return quoteProblem(f[2]);
}

struct ValidRow {
    int editorLine;
    qint32 number;
    QString statement;
    QString preprocessed;
};

class Checker {
public:
    std::vector<ProgramFinding> out;

    void add(int editorLine, int programLine, FindingSeverity s, const QString &message) {
        out.push_back({editorLine, programLine, s, message});
    }
    void check(const QStringList &lines, bool mcu);

private:
    void checkOrder(const std::vector<ValidRow> &rows, bool headerOk);
};

void Checker::check(const QStringList &lines, bool mcu) {
    if (!mcu)
        add(0, 0, FindingSeverity::Error,
            QStringLiteral("画布上没有单片机，按“运行”不会开始；请先从元件栏放一个单片机"));

    std::vector<ValidRow> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QString folded = ProgramTable::FoldFullWidth(lines[i]);
        if (!looksLikeProgramLine(folded)) continue;
        const int editorLine = i + 1;
        qint32 number = 0;
        QString written;
        const int code = ProgramTable::ParseProgramLine(folded, &number, &written);
        const int programLine = code == LineValid ? number : 0;
        if (ProgramTable::HasFullWidth(lines[i]))
            add(editorLine, programLine, FindingSeverity::Warning,
                QStringLiteral("这一行有全角字符或中文引号（如 “ ” ， ＝ １），已按英文半角读入；"
                               "输入程序时请切换到英文输入法"));
        if (code == LineRemStatement) {
            add(editorLine, 0, FindingSeverity::Warning,
                QStringLiteral(
                    "引号里的语句以 REM 开头，这一行不会执行；注释请写在不以数字开头的行里"));
            continue;
        }
        if (code != LineValid) {
            add(editorLine, 0, FindingSeverity::Error, formatProblem(folded));
            continue;
        }
        rows.push_back({editorLine, number, ProgramTable::Dequote(written),
                        ProgramTable::Preprocess(written)});
    }

    // Run starts only when the first row in editor order is the header.
    bool headerOk = false;
    if (rows.empty()) {
        add(0, 0, FindingSeverity::Error,
            QStringLiteral("程序里没有首行 0 REM \"VAREDUD\"，按“运行”不会开始"));
    } else if (rows[0].preprocessed != QStringLiteral("VAREDUD") || rows[0].number < 0) {
        add(rows[0].editorLine, rows[0].number, FindingSeverity::Error,
            QStringLiteral("第一条程序行必须是 0 REM \"VAREDUD\"（大写，拼写一字不差），"
                           "否则按“运行”不会开始"));
    } else {
        headerOk = true;
    }

    checkOrder(rows, headerOk);

    std::set<int> forVars;
    for (const ValidRow &r : rows)
        if (r.preprocessed.startsWith(QStringLiteral("FOR")) && r.preprocessed.size() > 3)
            forVars.insert(r.preprocessed[3].unicode() - u'A');
    StatementContext ctx;
    ctx.landing = [&rows](qint32 target) {
        for (const ValidRow &r : rows)
            if (r.number >= target) return r.number;
        return qint32(-1);
    };
    ctx.hasFor = [&forVars](int var) { return forVars.count(var) > 0; };
    for (std::size_t k = headerOk ? 1 : 0; k < rows.size(); ++k) {
        const ValidRow &r = rows[k];
        checkStatement(r.statement, r.preprocessed, ctx, [&](FindingSeverity s, const QString &m) {
            add(r.editorLine, r.number, s, m);
        });
    }
}

void Checker::checkOrder(const std::vector<ValidRow> &rows, bool headerOk) {
    // A row numbered at most as high as an earlier row is never found by the
    // lookup: every target it could answer stops at the earlier row first.
    qint32 highest = 0;
    int highestLine = 0;
    std::map<qint32, int> seen; // number -> first editor line
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ValidRow &r = rows[k];
        const bool header = headerOk && k == 0;
        const qint32 low = header ? 0 : 1;
        if (r.number < low || r.number > MaxLineNumber) {
            add(r.editorLine, r.number, FindingSeverity::Error,
                header || r.number != 0
                    ? QStringLiteral("行号 %1 超出范围，行号要在 1～32766 之间").arg(r.number)
                    : QStringLiteral("行号 0 只能用于首行 0 REM \"VAREDUD\"，其他行从 1 开始编号"));
            continue;
        }
        if (k > 0 && r.number <= highest) {
            const auto same = seen.find(r.number);
            if (same != seen.end())
                add(r.editorLine, r.number, FindingSeverity::Error,
                    QStringLiteral("行号 %1 与第 %2 行重复，这一行永远不会执行；每行的行号要不同")
                        .arg(r.number)
                        .arg(same->second));
            else
                add(r.editorLine, r.number, FindingSeverity::Error,
                    QStringLiteral("行号 %1 比前面第 %2 行的行号 %3 小，这一行永远不会执行；"
                                   "行号要从上到下由小到大排列")
                        .arg(r.number)
                        .arg(highestLine)
                        .arg(highest));
        }
        if (k == 0 || r.number > highest) {
            highest = r.number;
            highestLine = r.editorLine;
        }
        seen.emplace(r.number, r.editorLine);
    }
}
} // namespace

std::vector<ProgramFinding> checkProgram(const QStringList &editorLines,
                                         bool microcontrollerPlaced) {
    Checker c;
    c.check(editorLines, microcontrollerPlaced);
    std::stable_sort(c.out.begin(), c.out.end(), [](const auto &a, const auto &b) {
        if (a.severity != b.severity) return a.severity == FindingSeverity::Error;
        return a.editorLine < b.editorLine;
    });
    return std::move(c.out);
}

QString formatFinding(const ProgramFinding &f) {
    if (f.editorLine <= 0) return f.message;
    return QStringLiteral("第 %1 行：%2").arg(f.editorLine).arg(f.message);
}

#include "basic/program_checker.h"

#include "base/text.h"
#include "basic/program_checker_statements.h"
#include "basic/program_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <set>

namespace {
constexpr int MaxLineNumber = 32766; // the executor keeps the line in 16 bits

constexpr std::string_view Example = "10 REM \"PRINT A\"";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> fieldsFrom(const std::vector<std::string> &f, std::size_t first) {
    return {f.begin() + std::ptrdiff_t(std::min(first, f.size())), f.end()};
}

// A line counts as a program line when, after leading blanks, it starts with a
// digit (or a sign and a digit) and looks like an attempt at one: a quote, a
// REM in any case, a word after the number, or the number alone. A Chinese
// comment that happens to start with a number ("2 位数码管……") stays silent.
bool looksLikeProgramLine(const std::string &folded) {
    std::size_t i = 0;
    while (i < folded.size() && (folded[i] == ' ' || folded[i] == '\t')) ++i;
    if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) ++i;
    if (i >= folded.size() || !isDigit(folded[i])) return false;
    // No letter but ASCII folds to R, E or M, so ASCII case rules find "REM".
    if (folded.find('"') != std::string::npos || folded.find('\'') != std::string::npos ||
        toUpperAscii(folded).find("REM") != std::string::npos)
        return true;
    // A word after the number counts only on a line without Chinese: "4 LED 灯"
    // is a note, "10 PRINT A" a program line that lost its REM and quotes.
    const std::vector<std::string> f = ProgramTable::splitFields(folded);
    const bool ascii =
        std::all_of(folded.begin(), folded.end(), [](char c) { return (c & 0x80) == 0; });
    return f.size() == 1 || (ascii && f.size() > 1 && isAsciiLetter(f[1][0]));
}

// Why a quoted statement is not one double-quoted string.
std::string quoteProblem(const std::string &f2) {
    if (f2.starts_with('\''))
        return fmt::format("语句要用双引号括起来，不能用单引号，应写成 {}", Example);
    if (!f2.starts_with('"')) return fmt::format("语句要放在一对双引号里，应写成 {}", Example);
    if (f2 == "\"\"") return fmt::format("引号里没有语句，应写成 {}", Example);
    const std::size_t i = ProgramTable::closingQuote(f2, 0);
    if (i >= f2.size())
        return fmt::format("缺少右引号，语句要用一对双引号括起来，应写成 {}", Example);
    if (f2.find('"', i + 1) != std::string::npos)
        return "语句中间的双引号要连写两个（\"\"），否则语句在第二个引号处就结束了";
    return "右引号后面的注释要先空一格，例如 10 REM \"PRINT A\" 注释";
}

// Why a line that looks like a program line is not one, told in the order a
// student reads the line: the number, then REM, then the quoted statement (the
// table's code is the highest failing test, which is not always the first).
std::string formatProblem(const std::string &folded) {
    const std::vector<std::string> f = ProgramTable::splitFields(folded);
    std::size_t digits = 0;
    while (digits < f[0].size() && isDigit(f[0][digits])) ++digits;
    if (digits > 0 && digits < f[0].size() && isAsciiLetter(f[0][digits]))
        return fmt::format("行号后面要空一格再写 REM，应写成 {} REM …", f[0].substr(0, digits));
    std::int32_t number = 0;
    const int code = ProgramTable::parseProgramLine(f[0] + " REM \"X\"", &number);
    if (code != LineValid) return fmt::format("行号“{}”不是整数，应写成 {}", f[0], Example);
    if (f.size() < 2) return fmt::format("只有行号，还要写 REM 和带引号的语句，例如 {}", Example);
    if (!f[1].starts_with("REM")) {
        if (toUpperAscii(f[1]).starts_with("REM"))
            return fmt::format("REM 要大写，应写成 {} REM {}", f[0],
                               joinStrings(fieldsFrom(f, 2), " "));
        // The rest of the line is what the student meant to run.
        const std::string rest = joinStrings(fieldsFrom(f, 1), " ");
        const std::string quoted = rest.starts_with('"') ? rest : ProgramTable::quote(rest);
        return fmt::format("行号后面要写 REM，语句放在双引号里，应写成 {} REM {}", f[0], quoted);
    }
    if (f.size() < 3) return fmt::format("REM 后面缺少带引号的语句，例如 {}", Example);
    if (!f[2].starts_with('"') && !f[2].starts_with('\''))
        return fmt::format("语句要放在一对双引号里，应写成 {} {} {}", f[0], f[1],
                           ProgramTable::quote(joinStrings(fieldsFrom(f, 2), " ")));
    return quoteProblem(f[2]);
}

struct ValidRow {
    int editorLine;
    std::int32_t number;
    std::string statement;
    std::string preprocessed;
};

class Checker {
public:
    std::vector<ProgramFinding> out;

    void add(int editorLine, int programLine, FindingSeverity s, const std::string &message) {
        out.push_back({editorLine, programLine, s, message});
    }
    void check(const std::vector<std::string> &lines, bool mcu);

private:
    void checkOrder(const std::vector<ValidRow> &rows, bool headerOk);
};

void Checker::check(const std::vector<std::string> &lines, bool mcu) {
    if (!mcu)
        add(0, 0, FindingSeverity::Error,
            "画布上没有单片机，按“运行”不会开始；请先从元件栏放一个单片机");

    std::vector<ValidRow> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string folded = ProgramTable::foldFullWidth(lines[i]);
        if (!looksLikeProgramLine(folded)) continue;
        const int editorLine = int(i) + 1;
        std::int32_t number = 0;
        std::string written;
        const int code = ProgramTable::parseProgramLine(folded, &number, &written);
        const int programLine = code == LineValid ? number : 0;
        if (ProgramTable::hasFullWidth(lines[i]))
            add(editorLine, programLine, FindingSeverity::Warning,
                "这一行有全角字符或中文引号（如 “ ” ， ＝ １），已按英文半角读入；"
                "输入程序时请切换到英文输入法");
        if (code == LineRemStatement) {
            add(editorLine, 0, FindingSeverity::Warning,
                "引号里的语句以 REM 开头，这一行不会执行；注释请写在不以数字开头的行里");
            continue;
        }
        if (code != LineValid) {
            add(editorLine, 0, FindingSeverity::Error, formatProblem(folded));
            continue;
        }
        rows.push_back({editorLine, number, ProgramTable::dequote(written),
                        ProgramTable::preprocess(written)});
    }

    // Run starts only when the first row in editor order is the header.
    bool headerOk = false;
    if (rows.empty()) {
        add(0, 0, FindingSeverity::Error, "程序里没有首行 0 REM \"VAREDUD\"，按“运行”不会开始");
    } else if (rows[0].preprocessed != "VAREDUD" || rows[0].number < 0) {
        add(rows[0].editorLine, rows[0].number, FindingSeverity::Error,
            "第一条程序行必须是 0 REM \"VAREDUD\"（大写，拼写一字不差），"
            "否则按“运行”不会开始");
    } else {
        headerOk = true;
    }

    checkOrder(rows, headerOk);

    std::set<int> forVars;
    for (const ValidRow &r : rows)
        if (r.preprocessed.starts_with("FOR") && r.preprocessed.size() > 3)
            forVars.insert(int(static_cast<unsigned char>(r.preprocessed[3])) - 'A');
    StatementContext ctx;
    ctx.landing = [&rows](std::int32_t target) {
        for (const ValidRow &r : rows)
            if (r.number >= target) return r.number;
        return std::int32_t(-1);
    };
    ctx.hasFor = [&forVars](int var) { return forVars.count(var) > 0; };
    for (std::size_t k = headerOk ? 1 : 0; k < rows.size(); ++k) {
        const ValidRow &r = rows[k];
        checkStatement(
            r.statement, r.preprocessed, ctx,
            [&](FindingSeverity s, const std::string &m) { add(r.editorLine, r.number, s, m); });
    }
}

void Checker::checkOrder(const std::vector<ValidRow> &rows, bool headerOk) {
    // A row numbered at most as high as an earlier row is never found by the
    // lookup: every target it could answer stops at the earlier row first.
    std::int32_t highest = 0;
    int highestLine = 0;
    std::map<std::int32_t, int> seen; // number -> first editor line
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const ValidRow &r = rows[k];
        const bool header = headerOk && k == 0;
        const std::int32_t low = header ? 0 : 1;
        if (r.number < low || r.number > MaxLineNumber) {
            add(r.editorLine, r.number, FindingSeverity::Error,
                header || r.number != 0
                    ? fmt::format("行号 {} 超出范围，行号要在 1～32766 之间", r.number)
                    : std::string("行号 0 只能用于首行 0 REM \"VAREDUD\"，其他行从 1 开始编号"));
            continue;
        }
        if (k > 0 && r.number <= highest) {
            const auto same = seen.find(r.number);
            if (same != seen.end())
                add(r.editorLine, r.number, FindingSeverity::Error,
                    fmt::format("行号 {} 与第 {} 行重复，这一行永远不会执行；每行的行号要不同",
                                r.number, same->second));
            else
                add(r.editorLine, r.number, FindingSeverity::Error,
                    fmt::format("行号 {} 比前面第 {} 行的行号 {} 小，这一行永远不会执行；"
                                "行号要从上到下由小到大排列",
                                r.number, highestLine, highest));
        }
        if (k == 0 || r.number > highest) {
            highest = r.number;
            highestLine = r.editorLine;
        }
        seen.emplace(r.number, r.editorLine);
    }
}
} // namespace

std::vector<ProgramFinding> checkProgram(const std::vector<std::string> &editorLines,
                                         bool microcontrollerPlaced) {
    Checker c;
    c.check(editorLines, microcontrollerPlaced);
    std::stable_sort(c.out.begin(), c.out.end(), [](const auto &a, const auto &b) {
        if (a.severity != b.severity) return a.severity == FindingSeverity::Error;
        return a.editorLine < b.editorLine;
    });
    return std::move(c.out);
}

std::string formatFinding(const ProgramFinding &f) {
    if (f.editorLine <= 0) return f.message;
    return fmt::format("第 {} 行：{}", f.editorLine, f.message);
}

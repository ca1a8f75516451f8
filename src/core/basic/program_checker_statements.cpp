/*
 * Judges one program statement in two forms: the text as written, blanks kept, and the
 * preprocessed text the executor reads. checkStatement recognises the kind from the preprocessed
 * form, then gives up after one finding when the statement is empty, has lower-case letters or
 * holds a character the interpreter cannot read. What passes is plain ASCII, so the later checks
 * can work on bytes, and several of them may report on the same line. checkKind then tests the
 * layout the recognised kind needs and passes jump targets to checkJump, while checkNumbers looks
 * for misleading literals. Every finding leaves through the report callback, and the context
 * answers questions about the rest of the program.
 */
#include "basic/program_checker_statements.h"

#include "base/text.h"
#include "basic/program_table.h"
#include "basic/statement_keywords.h"

#include <fmt/format.h>

#include <algorithm>

namespace {
using Report = std::function<void(FindingSeverity, const std::string &)>;
constexpr auto Error = FindingSeverity::Error;
constexpr auto Warning = FindingSeverity::Warning;

bool isVar(char c) {
    return c >= 'A' && c <= 'Z';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isPort(char c) {
    return c == 'B' || c == 'C' || c == 'D';
}
bool isAsciiLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// Past the end this gives '\0', which is no letter, digit or port, so callers can test fixed
// positions of a short statement without checking its length first.
char at(std::string_view s, std::size_t i) {
    return i < s.size() ? s[i] : '\0';
}

// The statement in capitals, with hexadecimal numbers ("0x1f") left as written,
// because a capital X would make them octal 0 followed by an unread letter.
std::string upperCased(const std::string &s, bool *hadLower) {
    std::string out = s;
    *hadLower = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '0' && at(out, i + 1) == 'x' && isHexDigit(at(out, i + 2))) {
            // Jumps over "0x" to the first hexadecimal digit, which the condition above has
            // already confirmed.
            i += 2;
            while (i < out.size() && isHexDigit(out[i])) ++i;
            // Steps back one place because the loop's own increment follows; without it the
            // character right after the number would escape conversion.
            --i;
            continue;
        }
        if (out[i] >= 'a' && out[i] <= 'z') {
            out[i] = char(out[i] - 'a' + 'A');
            *hadLower = true;
        }
    }
    return out;
}

// A target written as a plain decimal number; -1 otherwise.
std::int32_t constantTarget(std::string_view text) {
    // Nine digits at most, so the largest value, 999999999, still fits in 32 bits. Longer numbers
    // count as not constant and give no jump finding.
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (!isDigit(c)) return -1;
    if (text.size() > 1 && text[0] == '0') return -1; // octal: leave it to the number check
    return parseInt(text).value_or(0);
}

void checkJump(std::string_view word, std::string_view target, const StatementContext &ctx,
               const Report &report) {
    if (target.empty()) {
        report(Error, fmt::format("{0} 后面要写行号，例如 {0} 100", word));
        return;
    }
    const std::int32_t t = constantTarget(target);
    // Also catches the -1 that constantTarget gives for an expression, a number with a leading 0
    // or one that is too long.
    if (t <= 0) return; // 0 ends the run on purpose; expressions are the student's own
    const std::int32_t landing = ctx.landing(t);
    if (landing == t) return;
    if (landing < 0)
        report(Warning,
               fmt::format("没有行号 {0}：{1} {0} 会让程序结束；请写一个存在的行号", t, word));
    else
        report(Warning,
               fmt::format("没有行号 {0}：{1} {0} 会跳到下一个行号 {2}；请写一个存在的行号", t,
                           word, landing));
}

// Numbers the evaluator reads differently from how they look. Read from the
// statement as written: a number glued to a word (ADC0, PC3) is part of a name.
// Only statements of ASCII characters get here, so ASCII letters are all the
// letters there are.
void checkNumbers(const std::string &pre, const Report &report) {
    for (std::size_t i = 0; i < pre.size(); ++i) {
        // The second digit of a glued number is skipped too, because the digit before it counts as
        // part of the word: in ADC10 the 1 follows C and the 0 follows 1.
        if (!isDigit(pre[i]) || (i > 0 && (isAsciiLetterOrDigit(pre[i - 1]) || pre[i - 1] == '_')))
            continue;
        std::size_t j = i;
        while (j < pre.size() && isDigit(pre[j])) ++j;
        const std::string digits = pre.substr(i, j - i);
        // For "0x1F" the digit run is just "0". Moving on to the x leaves the 1 glued to a letter,
        // so the rest of the number is skipped by the test above.
        if (pre[i] == '0' && at(pre, i + 1) == 'x') {
            i = j;
            continue;
        }
        // Tested before the range, so a number such as 0100000 gets the octal warning alone. A
        // single 0 is fine.
        if (digits.size() > 1 && digits[0] == '0') {
            report(Warning,
                   fmt::format(
                       "以 0 开头的数 {} 按八进制读，结果和看上去的不一样；十进制数不要以 0 开头",
                       digits));
        } else if (digits.size() > 5 || parseInt(digits).value_or(0) > 32767) {
            // As the evaluator wraps it; beyond 64 bits the digits read as 0.
            const auto wrapped =
                std::int16_t(std::uint16_t(parseInt64(digits).value_or(0) & 0xFFFF));
            // For example, 40000 is shown as -25536 (40000 - 65536), and 65536 as 0.
            report(Warning, fmt::format("数 {} 超出 -32768～32767，会被读成 {}", digits, wrapped));
        }
        // The loop increment then skips the character after the run, which cannot be a digit, so
        // no number is missed.
        i = j;
    }
}

// "< >", "< =" or "> =": preprocessing only joins the two characters when
// they are written together.
bool hasSplitComparison(const std::string &s) {
    // The shortest match has three characters, a sign, one blank and a sign, hence the bound of i
    // + 2.
    for (std::size_t i = 0; i + 2 < s.size(); ++i) {
        if (s[i] != '<' && s[i] != '>') continue;
        std::size_t j = i + 1;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        // j > i + 1 demands at least one blank between the signs, so "<=" passes and "< =" is
        // caught.
        if (j > i + 1 && j < s.size() && (s[j] == '>' || s[j] == '=')) return true;
    }
    return false;
}

// "THEN GOTO" with any ASCII white space between as "THEN".
std::string withoutThenGoto(std::string s) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // Builds the corrected statement for the message: "IF A = 1 THEN GOTO 100" loses the five
    // characters " GOTO" and becomes "IF A = 1 THEN 100". The blank before the number stays, and
    // the search resumes after THEN.
    for (std::size_t at = s.find("THEN"); at != std::string::npos; at = s.find("THEN", at)) {
        std::size_t k = at + 4;
        while (k < s.size() && blank(s[k])) ++k;
        if (s.compare(k, 4, "GOTO") == 0) {
            s.erase(at + 4, k + 4 - (at + 4));
        }
        at += 4;
    }
    return s;
}

std::string unknown(const std::string &statement) {
    return fmt::format("不认识的语句“{}”，这一行什么也不做；请检查拼写", statement);
}

std::string readAs(const std::string &statement, const char *keyword, const char *meaning) {
    return fmt::format("不认识的语句“{}”；解释器只看开头几个字母，会把它当作 {}（{}）执行",
                       statement, keyword, meaning);
}

// The statement as the executor recognises it, and whether it is written the
// way that statement is meant to be written.
void checkKind(const std::string &statement, const std::string &pre, Statement kind,
               const StatementContext &ctx, const Report &report) {
    const char c1 = at(pre, 0), c4 = at(pre, 3), c5 = at(pre, 4), c6 = at(pre, 5);
    // The recognised kind alone does not prove the keyword is spelled out. A mismatch is reported
    // as an error, and the false result tells the caller to skip its further checks, which count
    // positions from a full keyword.
    auto expect = [&](const char *keyword, const char *meaning) {
        if (pre.starts_with(keyword)) return true;
        report(Error, readAs(statement, keyword, meaning));
        return false;
    };
    // The offset is limited to the length because substr throws when it starts beyond the end; a
    // bare keyword gives an empty view.
    const auto after = [&](std::size_t from) {
        return std::string_view(pre).substr(std::min(from, pre.size()));
    };
    switch (kind) {
    case Statement::Assign:
        if (!isVar(c1)) report(Error, "等号左边必须是 A～Z 中的一个大写字母变量，例如 A = 5");
        return;
    case Statement::Backward: expect("BK", "后退"); return;
    case Statement::SpeakTime: expect("CLOCK", "报时"); return;
    case Statement::Ddr:
        if (!isPort(c4)) report(Error, "DDR 后面要紧跟端口名 B、C 或 D，例如 DDRB 255");
        return;
    case Statement::End: expect("END", "结束"); return;
    case Statement::Forward: expect("FD", "前进"); return;
    case Statement::For:
        if (!expect("FOR", "循环")) return;
        // The variable and the equals sign must directly follow the keyword.
        if (pre.find("TO") == std::string::npos || !isVar(c4) || c5 != '=') {
            report(Error, "FOR 语句应写成 FOR I = 1 TO 10");
            return;
        }
        if (pre.find("STEP") != std::string::npos)
            report(Warning, "FOR 没有 STEP，变量每次只加 1；要别的步长请用 IF 和 GOTO 自己写循环");
        return;
    case Statement::Gosub:
        if (expect("GOSUB", "调用子程序")) checkJump("GOSUB", after(5), ctx, report);
        return;
    case Statement::Goto:
        if (expect("GOTO", "跳转")) checkJump("GOTO", after(4), ctx, report);
        return;
    case Statement::If: {
        if (!expect("IF", "条件跳转")) return;
        const std::size_t then = pre.find("THEN");
        if (then == std::string::npos) {
            report(Error, "IF 语句缺少 THEN，应写成 IF A = 1 THEN 100");
            return;
        }
        // GOTO has to be tested first, since its G and O would also pass for the two capitals that
        // mark a statement, as in THEN FD 100. A single letter, as in THEN A, is a variable target
        // and goes on to checkJump, which accepts it.
        const std::string_view target = after(then + 4);
        if (target.starts_with("GOTO"))
            report(Error, fmt::format("THEN 后面直接写行号，不要写 GOTO，应写成 {}",
                                      withoutThenGoto(statement)));
        else if ((target.size() > 1 && isVar(target[0]) && isVar(target[1])) ||
                 target.find('=') != std::string_view::npos)
            report(Error, "THEN 后面只能写行号，不能写语句；应写成 IF A = 1 THEN 100，"
                          "再把语句写在第 100 行");
        else
            checkJump("THEN", target, ctx, report);
        return;
    }
    case Statement::Key: expect("KEY", "移调"); return;
    case Statement::Led: expect("LED", "发光二极管"); return;
    // LET is recognised as this kind, so it is picked out before the general misspelling message.
    // The suggestion drops the first three characters and the blanks around the rest: "LET A = 5"
    // gives "A = 5".
    case Statement::Left:
        if (pre.starts_with("LET"))
            report(Error, fmt::format("VAREDUD 没有 LET（LET 会被当作 LT 左转），赋值直接写成 {}",
                                      trimmedView(statement.substr(
                                          std::min<std::size_t>(3, statement.size())))));
        else
            expect("LT", "左转");
        return;
    case Statement::Motor:
        if (!expect("MOTOR", "电机")) return;
        if (pre.find(',', 5) == std::string::npos)
            report(Error, "MOTOR 要写两个数值，中间用英文逗号分开，例如 MOTOR 100, -100");
        return;
    case Statement::Next:
        if (!expect("NEXT", "循环")) return;
        if (!isVar(c5))
            report(Error, "NEXT 后面要写循环变量，例如 NEXT I");
        else if (!ctx.hasFor(c5 - 'A'))
            report(Warning,
                   fmt::format("程序里没有 FOR {0}，NEXT {0} 会用上一次运行留下的循环终值", c5));
        return;
    case Statement::Print:
        if (!expect("PRINT", "显示")) return;
        if (pre.size() == 5) report(Warning, "PRINT 后面没有数值，会显示 0；应写成 PRINT A");
        return;
    case Statement::Port:
        if (!expect("PORT", "端口输出")) return;
        if (!isPort(c5))
            report(Error, "PORT 后面要紧跟端口名 B、C 或 D，例如 PORTB 255");
        else if (c6 == '=')
            report(Error, fmt::format("PORT{0} 后面直接写数值，不要写等号（写了等号会输出 "
                                      "0），应写成 PORT{0} 255",
                                      c5));
        return;
    case Statement::Play: expect("PLAY", "演奏"); return;
    case Statement::Right: expect("RT", "右转"); return;
    case Statement::Return: expect("RETURN", "子程序返回"); return;
    case Statement::Wait: expect("WAIT", "等待"); return;
    // Accepted however their other letters are written.
    case Statement::StopMotors:
    case Statement::EvaluateOnly:
    case Statement::EvaluatePair:
    case Statement::ServosE:
    case Statement::ServosX:
    case Statement::Voice: return;
    case Statement::Rem:
    case Statement::Unknown:
        if (pre.starts_with("VO"))
            report(Error, "放语音要写成 VOICEX 7（VOICE 后面紧跟 X），写成 VOICE 7 不会发声");
        else
            report(Error, unknown(statement));
        return;
    }
}
} // namespace

// The order of the tests matters: the early returns keep the later ones, which expect capitals and
// ASCII, from piling further findings on the same mistake.
void checkStatement(const std::string &statement, const std::string &pre,
                    const StatementContext &ctx, const Report &report) {
    if (pre.empty()) {
        report(Warning, "引号里没有语句，这一行什么也不做");
        return;
    }
    // Recognised before the checks on letters because two of them depend on the kind: PLAY may
    // contain lower-case letters, and PRINT gets its own message for text.
    const Statement kind = recogniseStatement(std::string_view(pre)).statement;
    const bool play = kind == Statement::Play;
    bool hadLower = false;
    const std::string upper = upperCased(statement, &hadLower);
    if (hadLower && !play) {
        report(Error, fmt::format("VAREDUD 只认大写字母，应写成 \"{}\"", trimmedView(upper)));
        return;
    }
    // Decoded to whole characters so the message can show the offending one intact. A double quote
    // left inside the statement counts as unreadable too, and the first such character ends the
    // check.
    for (const char32_t c : toUtf32(pre)) {
        if (c < 0x80 && c != U'"') continue;
        if (kind == Statement::Print) {
            report(Warning, "PRINT 只能显示数值，不能显示文字，引号里的文字会显示成 0");
        } else {
            std::string shown;
            appendUtf8(shown, c);
            report(Error, fmt::format("语句里有解释器读不懂的字符“{}”，它会被当作 0；"
                                      "请只用英文字母、数字和符号",
                                      shown));
        }
        return;
    }
    // From here on the statement is ASCII: every byte is one character.
    if (pre.find("==") != std::string::npos)
        report(Error, "比较是否相等只写一个等号，应写成 IF A = 5 THEN 100");
    // Needs the text as written: with the blanks gone, "< =" would look like two joined
    // characters.
    if (hasSplitComparison(statement))
        report(Error, "比较符号 <>、<=、>= 的两个字符要连着写，中间不能有空格");
    if (pre.find(':') != std::string::npos)
        report(Warning, "一行只能写一条语句，冒号后面的部分不会执行；请把它写成新的一行");
    if (pre.size() > StatementBuffer::Capacity)
        report(Warning,
               fmt::format("语句去掉空格后有 {} 个字符，超过 128 个的部分会被截掉；请拆成几行",
                           pre.size()));
    // Trimmed because the messages repeat the statement and LET is cut off by position; the layout
    // tests themselves use pre.
    checkKind(std::string(trimmedView(statement)), pre, kind, ctx, report);
    // The text with blanks is needed here. Preprocessing turns "FOR I = 1 TO 010" into
    // FORI=1TO010, where 010 is glued to TO and would be taken for part of a name. PLAY is left
    // out, as it is from the capitals check.
    if (!play) checkNumbers(upper, report);
}

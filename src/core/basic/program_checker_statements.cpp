#include "basic/program_checker_statements.h"

#include "basic/program_table.h"

#include <QRegularExpression>

namespace {
using Report = std::function<void(FindingSeverity, const QString &)>;
constexpr auto Error = FindingSeverity::Error;
constexpr auto Warning = FindingSeverity::Warning;

bool isVar(QChar c) {
    return c >= u'A' && c <= u'Z';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
bool isHexDigit(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
bool isPort(QChar c) {
    return c == u'B' || c == u'C' || c == u'D';
}
QChar at(const QString &s, int i) {
    return i < s.size() ? s[i] : QChar();
}

// The statement in capitals, with hexadecimal numbers ("0x1f") left as written,
// because a capital X would make them octal 0 followed by an unread letter.
QString upperCased(const QString &s, bool *hadLower) {
    QString out = s;
    *hadLower = false;
    for (int i = 0; i < out.size(); ++i) {
        if (out[i] == u'0' && at(out, i + 1) == u'x' && isHexDigit(at(out, i + 2))) {
            i += 2;
            while (i < out.size() && isHexDigit(out[i])) ++i;
            --i;
            continue;
        }
        if (out[i] >= u'a' && out[i] <= u'z') {
            out[i] = out[i].toUpper();
            *hadLower = true;
        }
    }
    return out;
}

// A target written as a plain decimal number; -1 otherwise.
qint32 constantTarget(const QString &text) {
    if (text.isEmpty() || text.size() > 9) return -1;
    for (QChar c : text)
        if (!isDigit(c)) return -1;
    if (text.size() > 1 && text[0] == u'0') return -1; // octal: leave it to the number check
    return text.toInt();
}

void checkJump(const QString &word, const QString &target, const StatementContext &ctx,
               const Report &report) {
    if (target.isEmpty()) {
        report(Error, QStringLiteral("%1 后面要写行号，例如 %1 100").arg(word));
        return;
    }
    const qint32 t = constantTarget(target);
    if (t <= 0) return; // 0 ends the run on purpose; expressions are the student's own
    const qint32 landing = ctx.landing(t);
    if (landing == t) return;
    if (landing < 0)
        report(
            Warning,
            QStringLiteral("没有行号 %1：%2 %1 会让程序结束；请写一个存在的行号").arg(t).arg(word));
    else
        report(Warning, QStringLiteral("没有行号 %1：%2 %1 会跳到下一个行号 %3；请写一个存在的行号")
                            .arg(t)
                            .arg(word)
                            .arg(landing));
}

// Numbers the evaluator reads differently from how they look. Read from the
// statement as written: a number glued to a word (ADC0, PC3) is part of a name.
void checkNumbers(const QString &pre, const Report &report) {
    for (int i = 0; i < pre.size(); ++i) {
        if (!isDigit(pre[i]) || (i > 0 && (pre[i - 1].isLetterOrNumber() || pre[i - 1] == u'_')))
            continue;
        int j = i;
        while (j < pre.size() && isDigit(pre[j])) ++j;
        const QString digits = pre.mid(i, j - i);
        if (pre[i] == u'0' && at(pre, i + 1) == u'x') {
            i = j;
            continue;
        }
        if (digits.size() > 1 && digits[0] == u'0') {
            report(Warning,
                   QStringLiteral(
                       "以 0 开头的数 %1 按八进制读，结果和看上去的不一样；十进制数不要以 0 开头")
                       .arg(digits));
        } else if (digits.size() > 5 || digits.toInt() > 32767) {
            const qint16 wrapped = qint16(quint16(digits.toLongLong() & 0xFFFF));
            report(
                Warning,
                QStringLiteral("数 %1 超出 -32768～32767，会被读成 %2").arg(digits).arg(wrapped));
        }
        i = j;
    }
}

// "< >", "< =" or "> =": preprocessing only joins the two characters when
// they are written together.
bool hasSplitComparison(const QString &s) {
    for (int i = 0; i + 2 < s.size(); ++i) {
        if (s[i] != u'<' && s[i] != u'>') continue;
        int j = i + 1;
        while (j < s.size() && (s[j] == u' ' || s[j] == u'\t')) ++j;
        if (j > i + 1 && j < s.size() && (s[j] == u'>' || s[j] == u'=')) return true;
    }
    return false;
}

QString unknown(const QString &statement) {
    return QStringLiteral("不认识的语句“%1”，这一行什么也不做；请检查拼写").arg(statement);
}

QString readAs(const QString &statement, const char *keyword, const char *meaning) {
    return QStringLiteral("不认识的语句“%1”；解释器只看开头几个字母，会把它当作 %2（%3）执行")
        .arg(statement, QLatin1String(keyword), QString::fromUtf8(meaning));
}

// The statement as the executor recognises it (the same letters it tests), and
// whether it is written the way that statement is meant to be written.
void checkKind(const QString &statement, const QString &pre, const StatementContext &ctx,
               const Report &report) {
    const QChar c1 = at(pre, 0), c2 = at(pre, 1), c3 = at(pre, 2), c4 = at(pre, 3), c5 = at(pre, 4),
                c6 = at(pre, 5);
    auto expect = [&](const char *keyword, const char *meaning) {
        if (pre.startsWith(QLatin1String(keyword))) return true;
        report(Error, readAs(statement, keyword, meaning));
        return false;
    };
    if (c2 == u'=') {
        if (!isVar(c1))
            report(Error, QStringLiteral("等号左边必须是 A～Z 中的一个大写字母变量，例如 A = 5"));
        return;
    }
    switch (c1.unicode()) {
    case u'B': expect("BK", "后退"); return;
    case u'C':
        if (c3 == u'O')
            expect("CLOCK", "报时");
        else
            report(Error, unknown(statement));
        return;
    case u'D':
        if (c2 != u'D')
            report(Error, unknown(statement));
        else if (!isPort(c4))
            report(Error, QStringLiteral("DDR 后面要紧跟端口名 B、C 或 D，例如 DDRB 255"));
        return;
    case u'E': expect("END", "结束"); return;
    case u'F':
        if (c2 == u'D') {
            expect("FD", "前进");
            return;
        }
        if (!expect("FOR", "循环")) return;
        if (!pre.contains(QStringLiteral("TO")) || !isVar(c4) || c5 != u'=') {
            report(Error, QStringLiteral("FOR 语句应写成 FOR I = 1 TO 10"));
            return;
        }
        if (pre.contains(QStringLiteral("STEP")))
            report(Warning,
                   QStringLiteral(
                       "FOR 没有 STEP，变量每次只加 1；要别的步长请用 IF 和 GOTO 自己写循环"));
        return;
    case u'G':
        if (c3 == u'S') {
            if (expect("GOSUB", "调用子程序"))
                checkJump(QStringLiteral("GOSUB"), pre.mid(5), ctx, report);
        } else if (expect("GOTO", "跳转")) {
            checkJump(QStringLiteral("GOTO"), pre.mid(4), ctx, report);
        }
        return;
    case u'I': {
        if (!expect("IF", "条件跳转")) return;
        const int then = pre.indexOf(QStringLiteral("THEN"));
        if (then < 0) {
            report(Error, QStringLiteral("IF 语句缺少 THEN，应写成 IF A = 1 THEN 100"));
            return;
        }
        const QString target = pre.mid(then + 4);
        if (target.startsWith(QStringLiteral("GOTO"))) {
            static const QRegularExpression thenGoto(QStringLiteral("THEN\\s*GOTO"));
            QString fixed = statement;
            fixed.replace(thenGoto, QStringLiteral("THEN"));
            report(Error, QStringLiteral("THEN 后面直接写行号，不要写 GOTO，应写成 %1").arg(fixed));
        } else if ((target.size() > 1 && isVar(target[0]) && isVar(target[1])) ||
                   target.contains(u'='))
            report(Error,
                   QStringLiteral("THEN 后面只能写行号，不能写语句；应写成 IF A = 1 THEN 100，"
                                  "再把语句写在第 100 行"));
        else
            checkJump(QStringLiteral("THEN"), target, ctx, report);
        return;
    }
    case u'K': expect("KEY", "移调"); return;
    case u'L':
        if (c3 == u'D')
            expect("LED", "发光二极管");
        else if (pre.startsWith(QStringLiteral("LET")))
            report(Error,
                   QStringLiteral("VAREDUD 没有 LET（LET 会被当作 LT 左转），赋值直接写成 %1")
                       .arg(statement.trimmed().mid(3).trimmed()));
        else
            expect("LT", "左转");
        return;
    case u'M':
        if (!expect("MOTOR", "电机")) return;
        if (pre.indexOf(u',', 5) < 0)
            report(Error,
                   QStringLiteral("MOTOR 要写两个数值，中间用英文逗号分开，例如 MOTOR 100, -100"));
        return;
    case u'N':
        if (!expect("NEXT", "循环")) return;
        if (!isVar(c5))
            report(Error, QStringLiteral("NEXT 后面要写循环变量，例如 NEXT I"));
        else if (!ctx.hasFor(c5.unicode() - u'A'))
            report(
                Warning,
                QStringLiteral("程序里没有 FOR %1，NEXT %1 会用上一次运行留下的循环终值").arg(c5));
        return;
    case u'P':
        if (c2 == u'R') {
            if (!expect("PRINT", "显示")) return;
            if (pre.size() == 5)
                report(Warning, QStringLiteral("PRINT 后面没有数值，会显示 0；应写成 PRINT A"));
        } else if (c2 == u'O') {
            if (!expect("PORT", "端口输出")) return;
            if (!isPort(c5))
                report(Error, QStringLiteral("PORT 后面要紧跟端口名 B、C 或 D，例如 PORTB 255"));
            else if (c6 == u'=')
                report(
                    Error,
                    QStringLiteral(
                        "PORT%1 后面直接写数值，不要写等号（写了等号会输出 0），应写成 PORT%1 255")
                        .arg(c5));
        } else if (c2 == u'L') {
            expect("PLAY", "演奏");
        } else {
            report(Error, unknown(statement));
        }
        return;
    case u'R':
        if (c2 == u'T')
            expect("RT", "右转");
        else if (c3 == u'M')
            report(Error, unknown(statement));
        else
            expect("RETURN", "子程序返回");
        return;
    case u'S':
        if (c2 == u'T') {
            if (c3 != u'X') report(Error, unknown(statement));
            return;
        }
        if (c2 != u'E') {
            report(Error, unknown(statement));
            return;
        }
        if (c4 == u'W' || (c4 == u'P' && c5 == u'C') || (c4 == u'B' && c5 == u'G') ||
            (c4 == u'X' && c5 == u'Y') || c6 == u'E' || c6 == u'X')
            return;
        report(Error, unknown(statement));
        return;
    case u'T':
        if (c2 != u'A' && c2 != u'R') report(Error, unknown(statement));
        return;
    case u'V':
        if (c2 != u'O')
            report(Error, unknown(statement));
        else if (c6 != u'X')
            report(Error, QStringLiteral(
                              "放语音要写成 VOICEX 7（VOICE 后面紧跟 X），写成 VOICE 7 不会发声"));
        return;
    case u'W': expect("WAIT", "等待"); return;
    default: report(Error, unknown(statement)); return;
    }
}
} // namespace

void checkStatement(const QString &statement, const QString &pre, const StatementContext &ctx,
                    const Report &report) {
    if (pre.isEmpty()) {
        report(Warning, QStringLiteral("引号里没有语句，这一行什么也不做"));
        return;
    }
    const bool play = pre.startsWith(QStringLiteral("PL"));
    bool hadLower = false;
    const QString upper = upperCased(statement, &hadLower);
    if (hadLower && !play) {
        report(Error, QStringLiteral("VAREDUD 只认大写字母，应写成 \"%1\"").arg(upper.trimmed()));
        return;
    }
    for (const QChar c : pre) {
        if (c.unicode() < 0x80 && c != u'"') continue;
        if (pre.startsWith(QStringLiteral("PR")))
            report(Warning,
                   QStringLiteral("PRINT 只能显示数值，不能显示文字，引号里的文字会显示成 0"));
        else
            report(Error,
                   QStringLiteral(
                       "语句里有解释器读不懂的字符“%1”，它会被当作 0；请只用英文字母、数字和符号")
                       .arg(c));
        return;
    }
    if (pre.contains(QStringLiteral("==")))
        report(Error, QStringLiteral("比较是否相等只写一个等号，应写成 IF A = 5 THEN 100"));
    if (hasSplitComparison(statement))
        report(Error, QStringLiteral("比较符号 <>、<=、>= 的两个字符要连着写，中间不能有空格"));
    if (const int colon = pre.indexOf(u':'); colon >= 0)
        report(Warning,
               QStringLiteral("一行只能写一条语句，冒号后面的部分不会执行；请把它写成新的一行"));
    if (pre.size() > StatementBuffer::Capacity)
        report(Warning,
               QStringLiteral("语句去掉空格后有 %1 个字符，超过 128 个的部分会被截掉；请拆成几行")
                   .arg(pre.size()));
    checkKind(statement.trimmed(), pre, ctx, report);
    if (!play) checkNumbers(upper, report);
}

/*
 * Turns finished grading results into the texts people read: a CSV table, a plain summary, an HTML
 * report on all submissions, an HTML page for one of them and a plain report on a single try.
 * Results are only read here, and the caller gets the text back to store or show. Outcome i of a
 * result belongs to check i of the plan, and the builders rely on that order. Names, reasons and
 * observations pass through escapeControls, and through csvField or esc where the format needs it,
 * before they join the output. Both HTML pages are built from pageHead and studentSection.
 */
#include "grading/grade_report.h"

#include "grading/safe_files.h"

namespace {

// The order of the steps matters: the apostrophe goes in before the quoting, because a quoted
// field starts with a quote and the test for a formula would miss it. "=1,2" ends up as "'=1,2"
// with the quotes around it.
QString csvField(const QString &text) {
    QString s = escapeControls(text);
    // A spreadsheet would run a cell that starts like a formula; names come
    // from the students' files, so such a cell is kept as text.
    if (!s.isEmpty() && QStringView(u"=+-@").contains(s[0])) s.prepend(u'\'');
    // Commas would split the field, so it is wrapped in quotes and its own quotes are doubled: a"b
    // becomes "a""b".
    if (s.contains(u',') || s.contains(u'"'))
        return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return s;
}

// Quotes are escaped along with angle brackets and ampersands. Apply it once per text, since a
// second pass would turn &lt; into &amp;lt;.
QString esc(const QString &s) {
    return escapeControls(s).toHtmlEscaped();
}

int passedCount(const std::vector<SubmissionResult> &results) {
    return int(std::count_if(results.begin(), results.end(),
                             [](const SubmissionResult &r) { return r.passed(); }));
}

const char *const Style =
    "<style>\nbody{font-family:sans-serif;margin:2em;max-width:60em}\n"
    "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
    "td,th{border:1px solid #bbb;padding:.25em .6em;text-align:left;vertical-align:top}\n"
    ".yes{color:#060}.no{color:#b00}.reason{color:#b00;font-weight:bold}\n"
    "h2{border-top:1px solid #ccc;padding-top:.8em}\n</style>\n";

// Leaves body and html open; the caller has to append the closing tags.
QString pageHead(const QString &title) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta "
                          "charset=\"utf-8\">\n<title>%1</title>\n")
               .arg(esc(title)) +
           QLatin1String(Style) + QStringLiteral("</head>\n<body>\n<h1>%1</h1>\n").arg(esc(title));
}

// "评分报告" or "作业反馈", followed by the exercise's title when it has one.
QString pageTitle(const GradingPlan &plan, const QString &kind) {
    // The title stays unescaped here because pageHead escapes the whole.
    return plan.title.isEmpty() ? kind : QStringLiteral("%1：%2").arg(kind, plan.title);
}

// One student's checks, reason, findings and action notes, under a heading.
QString studentSection(const GradingPlan &plan, const SubmissionResult &r, const QString &anchor) {
    // The anchor goes into the attribute as it is, so it must be free of markup; gradesHtml passes
    // s0, s1 and so on. An empty one leaves the id out.
    QString h = QStringLiteral("<h2%1>%2：%3</h2>\n")
                    .arg(anchor.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(anchor),
                         esc(r.name),
                         r.passed() ? QStringLiteral("<span class=\"yes\">通过</span>")
                                    : QStringLiteral("<span class=\"no\">未通过</span>"));
    if (!r.reason.isEmpty())
        h += QStringLiteral("<p class=\"reason\">不能运行：%1</p>\n").arg(esc(r.reason));
    h += QStringLiteral(
        "<table>\n<tr><th>检查</th><th>结果</th><th>要求</th><th>看到的</th></tr>\n");
    // Ends with the shorter list: a result without outcomes gives a table with only its heading
    // row.
    for (std::size_t i = 0; i < plan.checks.size() && i < r.outcomes.size(); ++i) {
        const CheckOutcome &o = r.outcomes[i];
        h += QStringLiteral("<tr><td>%1</td><td class=\"%2\">%3</td><td>%4</td><td>%5</td></tr>\n")
                 .arg(esc(plan.checks[i].name),
                      o.passed ? QStringLiteral("yes") : QStringLiteral("no"),
                      o.passed ? QStringLiteral("通过") : QStringLiteral("未通过"),
                      esc(expectedText(plan.checks[i])), esc(o.seen));
    }
    h += QStringLiteral("</table>\n");
    // The pairs hold pointers into r, so the lists are not copied. An empty list is skipped
    // together with its heading.
    for (const auto &[heading, lines] :
         {std::pair{QStringLiteral("程序检查发现："), &r.findings},
          std::pair{QStringLiteral("运行中的操作没有做到："), &r.actionNotes}}) {
        if (lines->isEmpty()) continue;
        h += QStringLiteral("<p>%1</p>\n<ul>\n").arg(heading);
        for (const QString &f : *lines) h += QStringLiteral("<li>%1</li>\n").arg(esc(f));
        h += QStringLiteral("</ul>\n");
    }
    return h;
}

} // namespace

// Header and rows must keep the same columns: name, passed, one for each check, reason. The rows
// take the middle ones from r.outcomes, so that list has to be as long as plan.checks for the
// reason to land under its heading.
QByteArray gradesCsv(const GradingPlan &plan, const std::vector<SubmissionResult> &results,
                     CsvForm form) {
    // Switches the header words, the yes and no words and the byte order mark together.
    const bool plain = form == CsvForm::Plain;
    const QString yes = plain ? QStringLiteral("yes") : QStringLiteral("是");
    const QString no = plain ? QStringLiteral("no") : QStringLiteral("否");
    QStringList header{plain ? QStringLiteral("submission") : QStringLiteral("作业"),
                       plain ? QStringLiteral("passed") : QStringLiteral("通过")};
    for (const CheckRule &c : plan.checks) header << csvField(c.name);
    header << (plain ? QStringLiteral("reason") : QStringLiteral("原因"));
    QString out = header.join(u',') + QStringLiteral("\r\n");
    for (const SubmissionResult &r : results) {
        QStringList row{csvField(r.name), r.passed() ? yes : no};
        for (const CheckOutcome &o : r.outcomes) row << (o.passed ? yes : no);
        row << csvField(r.reason);
        out += row.join(u',') + QStringLiteral("\r\n");
    }
    // The three bytes are the UTF-8 byte order mark, by which spreadsheets recognise the encoding
    // of the Chinese text. The plain form goes without, as a simple parser would take the mark for
    // part of the first column's name.
    return (plain ? QByteArray() : QByteArray("\xEF\xBB\xBF")) + out.toUtf8();
}

QString gradesSummary(const GradingPlan &plan, const std::vector<SubmissionResult> &results) {
    const int passed = passedCount(results);
    // The summary words these as a part of the failed ones, which holds as long as passed() is
    // false for a result with a reason. Of 10 results with 7 passed and 1 broken it reports 3
    // failed, 1 of them unable to run.
    const int broken =
        int(std::count_if(results.begin(), results.end(),
                          [](const SubmissionResult &r) { return !r.reason.isEmpty(); }));
    QString s = QStringLiteral("共 %1 份作业：通过 %2 份，未通过 %3 份（其中 %4 份不能运行）。\n")
                    .arg(results.size())
                    .arg(passed)
                    .arg(int(results.size()) - passed)
                    .arg(broken);
    for (std::size_t i = 0; i < plan.checks.size(); ++i) {
        const int n =
            int(std::count_if(results.begin(), results.end(), [i](const SubmissionResult &r) {
                // A result with fewer outcomes counts as not passed for the checks it lacks, but
                // still counts in the total: with 3 results, one of them without outcomes, a check
                // reaches 2/3 at best.
                return i < r.outcomes.size() && r.outcomes[i].passed;
            }));
        // One pass over the pattern: a name holding "%2" stays as written.
        s += QStringLiteral("  %1：%2/%3 通过\n")
                 .arg(escapeControls(plan.checks[i].name), QString::number(n),
                      QString::number(results.size()));
    }
    for (const SubmissionResult &r : results)
        if (!r.reason.isEmpty())
            s += QStringLiteral("  %1 不能运行：%2\n")
                     .arg(escapeControls(r.name), escapeControls(r.reason));
    return s;
}

QByteArray gradesHtml(const GradingPlan &plan, const std::vector<SubmissionResult> &results) {
    QString h = pageHead(pageTitle(plan, QStringLiteral("评分报告")));
    h += QStringLiteral("<p>电路：%1；运行 %2 拍。</p>\n")
             .arg(esc(plan.studentCircuit() ? QStringLiteral("学生自己的") : plan.circuitPath),
                  QString::number(plan.ticks));
    // Only markup is escaped here: gradesSummary has already put the names and reasons through
    // escapeControls, and esc would run it again over the whole text, including the line breaks
    // that pre is to show.
    h += QStringLiteral("<pre>%1</pre>\n").arg(gradesSummary(plan, results).toHtmlEscaped());

    // The overview: one row per student, one column per check.
    h += QStringLiteral("<table>\n<tr><th>作业</th><th>通过</th>");
    for (const CheckRule &c : plan.checks) h += QStringLiteral("<th>%1</th>").arg(esc(c.name));
    h += QStringLiteral("</tr>\n");
    const auto cell = [](bool ok) {
        return ok ? QStringLiteral("<td class=\"yes\">✔</td>")
                  : QStringLiteral("<td class=\"no\">✘</td>");
    };
    for (std::size_t k = 0; k < results.size(); ++k) {
        const SubmissionResult &r = results[k];
        // The link uses the index in results, not the name, since names may repeat. The sections
        // below get their ids from the same index, so row 0 leads to s0; both loops must keep to
        // the order of results.
        h += QStringLiteral("<tr><td><a href=\"#s%1\">%2</a></td>")
                 .arg(QString::number(k), esc(r.name));
        h += cell(r.passed());
        for (const CheckOutcome &o : r.outcomes) h += cell(o.passed);
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n");
    for (std::size_t k = 0; k < results.size(); ++k)
        h += studentSection(plan, results[k], QStringLiteral("s%1").arg(k));
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

// Takes a single result, so nothing about other students can get onto the page. The section needs
// no anchor, as there is no table linking to it.
QByteArray feedbackHtml(const GradingPlan &plan, const SubmissionResult &r) {
    QString h = pageHead(pageTitle(plan, QStringLiteral("作业反馈")));
    h += QStringLiteral("<p>运行 %1 拍，每项检查看的是运行中电路和程序的实际表现。</p>\n")
             .arg(plan.ticks);
    h += studentSection(plan, r, QString());
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

// Different names can give the same file name: "a/b" and "a:b" both become "a_b.html", so a caller
// that writes several files has to tell them apart.
QString feedbackFileName(const QString &name) {
    // The length limit further down is measured in UTF-8 bytes, not characters: a name of 80
    // Chinese characters at three bytes each takes 240 bytes and is cut to 66 characters, 198
    // bytes.
    QString s;
    // Windows does not allow these characters in file names, and a slash would make the name a
    // path on other systems too.
    for (QChar c : escapeControls(name))
        s += QStringView(u"/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    while (s.startsWith(u'.') || s.startsWith(u' ')) s.remove(0, 1);
    while (s.endsWith(u'.') || s.endsWith(u' ')) s.chop(1);
    // Room for ".html" and a "-2" within the 255 bytes most disks allow.
    while (s.toUtf8().size() > 200) s.chop(1);
    // A name made only of dots and blanks, such as "..", has nothing left by now and would
    // otherwise give a file called just ".html".
    if (s.isEmpty()) s = QStringLiteral("作业");
    return s + QStringLiteral(".html");
}

// Gives the content of studentSection as plain text, so escapeControls is enough and no markup is
// escaped.
QString tryReport(const GradingPlan &plan, const SubmissionResult &r) {
    QString s = QStringLiteral("试评 %1：%2\n")
                    .arg(escapeControls(r.name),
                         r.passed() ? QStringLiteral("全部通过") : QStringLiteral("未通过"));
    if (!r.reason.isEmpty()) s += QStringLiteral("不能运行：%1\n").arg(escapeControls(r.reason));
    for (std::size_t i = 0; i < plan.checks.size() && i < r.outcomes.size(); ++i) {
        const CheckOutcome &o = r.outcomes[i];
        // The four texts go in with one arg call, so a check name or an observed text holding "%4"
        // is not filled in a second time.
        s += QStringLiteral("%1 %2\n    要求：%3\n    看到：%4\n")
                 .arg(o.passed ? QStringLiteral("✔") : QStringLiteral("✘"),
                      escapeControls(plan.checks[i].name),
                      escapeControls(expectedText(plan.checks[i])), escapeControls(o.seen));
    }
    for (const QString &n : r.actionNotes)
        s += QStringLiteral("操作没有做到：%1\n").arg(escapeControls(n));
    for (const QString &f : r.findings)
        s += QStringLiteral("程序检查发现：%1\n").arg(escapeControls(f));
    return s;
}

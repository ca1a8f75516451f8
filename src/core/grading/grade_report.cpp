/*
 * Turns a grading plan and its results into three texts: a CSV table, a plain summary and an HTML
 * page. All three take the verdict from SubmissionResult::passed() and treat a non-empty reason as
 * "could not run". The HTML page embeds the summary, so the two agree on the counts. Outcomes are
 * matched to checks by position alone, so the results must come from the same plan, in its check
 * order. The functions keep no state and return their text to the caller.
 */
#include "grading/grade_report.h"

namespace {

// Works on its own copy of the text. The apostrophe goes in before the quoting test, so a field
// needing both gets both: =1,2 becomes '=1,2 and is then wrapped in double quotes.
QString csvField(QString s) {
    // A spreadsheet would run a cell that starts like a formula; names come
    // from the students' files, so such a cell is kept as text.
    if (!s.isEmpty() && QStringView(u"=+-@\t\r").contains(s[0])) s.prepend(u'\'');
    // A comma, quote or line break would otherwise split the row. Quotes inside the field are
    // doubled, so a"b is written as "a""b".
    if (s.contains(u',') || s.contains(u'"') || s.contains(u'\n') || s.contains(u'\r'))
        return u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return s;
}

// The two words serve as CSV values and also as the CSS class names .yes and .no in gradesHtml, so
// changing them here means changing the style sheet too.
QString yesNo(bool b) {
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

QString esc(const QString &s) {
    return s.toHtmlEscaped();
}

int passedCount(const std::vector<SubmissionResult> &results) {
    return int(std::count_if(results.begin(), results.end(),
                             [](const SubmissionResult &r) { return r.passed(); }));
}

} // namespace

QByteArray gradesCsv(const GradingPlan &plan, const std::vector<SubmissionResult> &results) {
    QStringList header{QStringLiteral("submission"), QStringLiteral("passed")};
    for (const CheckRule &c : plan.checks) header << csvField(c.name);
    header << QStringLiteral("reason");
    QString out = header.join(u',') + QStringLiteral("\r\n");
    for (const SubmissionResult &r : results) {
        QStringList row{csvField(r.name), yesNo(r.passed())};
        // Writes as many cells as there are outcomes. The reason lands under its heading only when
        // there is one outcome per check, which gradeSubmission ensures by sizing the list before
        // anything can fail.
        for (const CheckOutcome &o : r.outcomes) row << yesNo(o.passed);
        row << csvField(r.reason);
        out += row.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

QString gradesSummary(const GradingPlan &plan, const std::vector<SubmissionResult> &results) {
    const int passed = passedCount(results);
    // These are a subset of the failures, since passed() requires an empty reason. With 10
    // submissions, 6 passed and 1 broken, the line reports 4 failed, 1 of them unable to run.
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
                // A result with fewer outcomes than checks counts as not passing the ones it
                // lacks.
                return i < r.outcomes.size() && r.outcomes[i].passed;
            }));
        s += QStringLiteral("  %1：%2/%3 通过\n")
                 .arg(plan.checks[i].name)
                 .arg(n)
                 .arg(results.size());
    }
    for (const SubmissionResult &r : results)
        if (!r.reason.isEmpty()) s += QStringLiteral("  %1 不能运行：%2\n").arg(r.name, r.reason);
    return s;
}

QByteArray gradesHtml(const GradingPlan &plan, const std::vector<SubmissionResult> &results) {
    const QString title = plan.title.isEmpty() ? QStringLiteral("评分报告")
                                               : QStringLiteral("评分报告：%1").arg(plan.title);
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n");
    h += QStringLiteral("<title>%1</title>\n").arg(esc(title));
    h += QStringLiteral(
        "<style>\nbody{font-family:sans-serif;margin:2em;max-width:60em}\n"
        "table{border-collapse:collapse;margin:.5em 0 1.5em}\n"
        "td,th{border:1px solid #bbb;padding:.25em .6em;text-align:left;vertical-align:top}\n"
        ".yes{color:#060}.no{color:#b00}.reason{color:#b00;font-weight:bold}\n"
        "h2{border-top:1px solid #ccc;padding-top:.8em}\n</style>\n</head>\n<body>\n");
    h += QStringLiteral("<h1>%1</h1>\n").arg(esc(title));
    h += QStringLiteral("<p>电路：%1；运行 %2 拍。</p>\n")
             .arg(esc(plan.studentCircuit() ? QStringLiteral("学生自己的") : plan.circuitPath))
             .arg(plan.ticks);
    // The summary holds raw check names, submission names and reasons, so it is escaped as a whole
    // here. Escaping inside gradesSummary would spoil its plain-text use.
    h += QStringLiteral("<pre>%1</pre>\n").arg(esc(gradesSummary(plan, results)));

    // The overview: one row per student, one column per check.
    h += QStringLiteral("<table>\n<tr><th>作业</th><th>通过</th>");
    for (const CheckRule &c : plan.checks) h += QStringLiteral("<th>%1</th>").arg(esc(c.name));
    h += QStringLiteral("</tr>\n");
    for (std::size_t k = 0; k < results.size(); ++k) {
        const SubmissionResult &r = results[k];
        // The link target is the position k, not the name, so two submissions with the same name
        // still lead to their own sections. The h2 ids below must use the same numbering.
        h += QStringLiteral("<tr><td><a href=\"#s%1\">%2</a></td>").arg(k).arg(esc(r.name));
        const auto cell = [](bool ok) {
            return ok ? QStringLiteral("<td class=\"yes\">✔</td>")
                      : QStringLiteral("<td class=\"no\">✘</td>");
        };
        h += cell(r.passed());
        for (const CheckOutcome &o : r.outcomes) h += cell(o.passed);
        h += QStringLiteral("</tr>\n");
    }
    h += QStringLiteral("</table>\n");

    for (std::size_t k = 0; k < results.size(); ++k) {
        const SubmissionResult &r = results[k];
        h += QStringLiteral("<h2 id=\"s%1\">%2：%3</h2>\n")
                 .arg(k)
                 .arg(esc(r.name), r.passed() ? QStringLiteral("<span class=\"yes\">通过</span>")
                                              : QStringLiteral("<span class=\"no\">未通过</span>"));
        if (!r.reason.isEmpty())
            h += QStringLiteral("<p class=\"reason\">不能运行：%1</p>\n").arg(esc(r.reason));
        h += QStringLiteral(
            "<table>\n<tr><th>检查</th><th>结果</th><th>要求</th><th>看到的</th></tr>\n");
        // Stops at the shorter of the two lists, because both are indexed with i.
        for (std::size_t i = 0; i < plan.checks.size() && i < r.outcomes.size(); ++i) {
            const CheckOutcome &o = r.outcomes[i];
            // The texts go in through one arg() call with several strings, which fills the places
            // in a single pass. A "%3" inside a check name therefore stays as text.
            h += QStringLiteral(
                     "<tr><td>%1</td><td class=\"%2\">%3</td><td>%4</td><td>%5</td></tr>\n")
                     .arg(esc(plan.checks[i].name), yesNo(o.passed),
                          o.passed ? QStringLiteral("通过") : QStringLiteral("未通过"),
                          esc(expectedText(plan.checks[i])), esc(o.seen));
        }
        h += QStringLiteral("</table>\n");
        // Findings may be present beside a failure reason too: gradeSubmission stores them before
        // it tests for a microcontroller and starts the run.
        if (!r.findings.isEmpty()) {
            h += QStringLiteral("<p>程序检查发现：</p>\n<ul>\n");
            for (const QString &f : r.findings) h += QStringLiteral("<li>%1</li>\n").arg(esc(f));
            h += QStringLiteral("</ul>\n");
        }
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

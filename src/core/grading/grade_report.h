#pragma once
// The grader's reports: report.csv (one row per submission: submission, passed,
// one yes/no column per check, then the reason a submission could not be
// graded), report.html (per student every check with what was expected and
// what was seen, and the program checker's findings) and the summary printed at
// the end. Writers only; the caller saves the bytes.

#include "grading/grading.h"

#include <QByteArray>

// UTF-8, comma separated, CR LF line ends, quoted where a field needs it.
QByteArray gradesCsv(const GradingPlan &plan, const std::vector<SubmissionResult> &results);
QByteArray gradesHtml(const GradingPlan &plan, const std::vector<SubmissionResult> &results);
QString gradesSummary(const GradingPlan &plan, const std::vector<SubmissionResult> &results);

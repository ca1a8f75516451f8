#pragma once
// The grader's reports: report.csv (one row per submission: submission, passed,
// one yes/no column per check, then the reason a submission could not be
// graded), report.html (per student every check with what was expected and
// what was seen, and the program checker's findings), one feedback page per
// student to hand back, the teacher's try-out of an answer and the summary
// printed at the end. Writers only; the caller saves the bytes. text that came
// from a submission is shown with its control characters escaped everywhere.

#include "grading/grading.h"

#include <QByteArray>

enum class CsvForm {
    // UTF-8 with a byte-order mark, Chinese headers, 是/否: opens as it should in
    // a spreadsheet on Chinese Windows, which guesses the local code page
    // without the mark.
    Spreadsheet,
    // No mark, English headers, yes/no: for scripts written for that form.
    Plain,
};

// Comma separated, CR LF line ends, quoted where a field needs it.
QByteArray gradesCsv(const GradingPlan &plan, const std::vector<SubmissionResult> &results,
                     CsvForm form = CsvForm::Spreadsheet);
QByteArray gradesHtml(const GradingPlan &plan, const std::vector<SubmissionResult> &results);
QString gradesSummary(const GradingPlan &plan, const std::vector<SubmissionResult> &results);

// One student's page: the checks with what was asked and what was seen, why it
// could not run, what the checker found. Nothing about the rest of the class.
QByteArray feedbackHtml(const GradingPlan &plan, const SubmissionResult &result);
// A file name for a student's page: the shown name made safe on any disk
// (no separators, no characters Windows refuses, not hidden, not too long).
QString feedbackFileName(const QString &name);

// The teacher's answer graded, for the terminal: every check with what it
// saw, so a wrong pin or part number shows before the class is graded.
QString tryReport(const GradingPlan &plan, const SubmissionResult &result);

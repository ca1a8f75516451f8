#pragma once
// Grading a class: finding the submissions in a folder, running each one
// headless with the check file's bounds, and the whole batch on worker threads,
// one simulator per run. A submission that cannot be graded is a failed result
// with its reason; it never stops the batch.

#include "grading/check_observer.h"

#include <functional>

struct Submission {
    QString name;    // the subfolder's name, or the NAME of NAME.dps / NAME.txt
    QString circuit; // path, empty when none was handed in
    QString program; // path, empty when none was handed in
    QString problem; // why the folder's files cannot be used, if they cannot
};

// A submission is a subfolder (its one .dps and one .txt) or, directly in the
// folder, NAME.dps with NAME.txt, or either alone. Hidden entries are skipped;
// sorted by name. False with `error` when the folder cannot be read.
bool findSubmissions(const QString &folder, std::vector<Submission> *out, QString *error);

struct SubmissionResult {
    QString name;
    QString reason;                     // why the submission could not be graded; empty when it ran
    std::vector<CheckOutcome> outcomes; // one per check
    QStringList findings;               // the program checker's, one line each
    qint64 ticksRun = 0;

    bool passed() const;
};

SubmissionResult gradeSubmission(const GradingPlan &plan, const Submission &submission);

// Grades every submission on `threads` workers (0: one per core), results in
// submission order. `progress` (may be empty) is called from the workers with
// the count done so far.
std::vector<SubmissionResult> gradeAll(const GradingPlan &plan,
                                       const std::vector<Submission> &submissions, int threads = 0,
                                       const std::function<void(int)> &progress = {});

// The program checker's findings as report lines.
QStringList programFindings(const QStringList &editorLines, bool microcontrollerPlaced);

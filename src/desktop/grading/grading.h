#pragma once
// Grading a class: finding the submissions in a folder, running each one
// headless with the check file's bounds, and the whole batch on worker threads,
// one simulator per run. A submission that cannot be graded is a failed result
// with its reason; it never stops the batch.

#include "grading/check_observer.h"

#include <functional>

struct Submission {
    QString name;       // as the reports show it: decoded and with controls escaped
    QByteArray circuit; // the file's path as the system spells it; empty when none
    QByteArray program; // likewise
    QString problem;    // why the files cannot be used, if they cannot

    // A path as Submission holds it.
    static QByteArray path(const QString &p);
};

// A submission is a subfolder (its one .dps and one .txt) or, directly in the
// folder, NAME.dps with NAME.txt, or either alone. Names are taken as raw
// bytes, so a name in any code page is found and read. Every entry that could
// be a submission gets a row: a pipe, a device, a broken link or a link that
// leaves the folder is a row with its problem, never read and never silently
// dropped. Hidden entries and those named in `skip` (the grader's own output)
// are passed over; sorted by name, names made distinct. False with `error`
// when the folder cannot be read.
bool findSubmissions(const QString &folder, std::vector<Submission> *out, QString *error,
                     const QList<QByteArray> &skip = {});
// The one submission at `path`: a folder as above, or a .dps or .txt file with
// its partner of the same name beside it (the teacher's own answer).
Submission submissionAt(const QString &path);

struct SubmissionResult {
    QString name;
    QString reason;                     // why the submission could not be graded; empty when it ran
    std::vector<CheckOutcome> outcomes; // one per check
    QStringList findings;               // the program checker's, one line each
    QStringList actionNotes;            // actions that named no suitable part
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

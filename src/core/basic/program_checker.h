#pragma once
// The program checker: reads the editor's lines the way the program table and
// the executor will, and explains in one Chinese sentence each line that will
// not run as written (an error) or that runs, but probably not as meant (a
// warning). It never changes what runs: the interpreter stays silent and exact,
// and the checker only tells the student about it before the run starts.

#include <string>
#include <vector>

enum class FindingSeverity { Error, Warning };

struct ProgramFinding {
    int editorLine;  // from 1; 0 for the program as a whole (no header, no microcontroller)
    int programLine; // 0 when the line has none
    FindingSeverity severity;
    std::string message;
};

// Lines that do not start with a digit (after leading blanks) are comments and
// give no finding. The result lists errors first, each group in editor order.
std::vector<ProgramFinding> checkProgram(const std::vector<std::string> &editorLines,
                                         bool microcontrollerPlaced);

// The message pane's line for a finding: "第 N 行：..." with N the editor line,
// as the editor's gutter numbers it; the message alone for the whole program.
std::string formatFinding(const ProgramFinding &finding);

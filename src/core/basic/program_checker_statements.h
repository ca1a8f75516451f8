#pragma once
// The checker's look at one statement, apart from the line format and the order
// of the lines (program_checker.cpp).

#include "basic/program_checker.h"

#include <cstdint>
#include <functional>
#include <string>

struct StatementContext {
    // Where a jump to `target` lands: the first row, in editor order, numbered at
    // least `target`; -1 when there is none.
    std::function<std::int32_t(std::int32_t)> landing;
    // Whether some FOR of this variable (0 for A) is in the program.
    std::function<bool(int)> hasFor;
};

// `statement` is the quoted text without its quotes (blanks kept, full-width
// forms already folded); `preprocessed` is what the executor reads.
void checkStatement(const std::string &statement, const std::string &preprocessed,
                    const StatementContext &context,
                    const std::function<void(FindingSeverity, const std::string &)> &report);

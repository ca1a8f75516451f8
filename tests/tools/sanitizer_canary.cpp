// SPDX-License-Identifier: GPL-3.0-or-later
// Makes one fault on purpose, named by its argument, so the sanitizer build can
// show that each kind of report ends a program with a failure.
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {
int *volatile sink = nullptr;
char *volatile kept = nullptr;
} // namespace

int main(int argc, char **argv) {
    const char *fault = argc > 1 ? argv[1] : "";
    if (std::strcmp(fault, "heap-overflow") == 0) {
        // Through memset, so that the address sanitizer reports it rather than
        // the undefined behaviour sanitizer's object size check; the pointer
        // escapes, so the compiler cannot drop the allocation.
        char *cells = new char[4];
        kept = cells;
        volatile std::size_t length = 5;
        std::memset(kept, 0, length);
        delete[] cells;
    } else if (std::strcmp(fault, "leak") == 0) {
        sink = new int[16];
        sink = nullptr;
    } else if (std::strcmp(fault, "signed-overflow") == 0) {
        volatile int big = INT_MAX;
        std::printf("%d\n", big + 1);
    } else if (std::strcmp(fault, "none") != 0) {
        std::fprintf(stderr, "usage: sanitizer_canary heap-overflow|leak|signed-overflow|none\n");
        return 2;
    }
    std::puts("finished");
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every executable of the sanitizer build. The runtimes ask for
// these before reading ASAN_OPTIONS and UBSAN_OPTIONS, so a variable set by
// hand still overrides one option for one run.

extern "C" {

const char *__asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:"
           "check_initialization_order=1:strict_init_order=1";
}

const char *__ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

} // extern "C"

#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every tracked C and C++ file against .clang-format:
#   scripts/format.sh          reformats them in place (make format)
#   scripts/format.sh --check  changes nothing and names the files that differ
#                              (make format-check)
# Exit status: 0 all formatted, 1 some differ (--check only), 2 the tool could
# not run (no clang-format, not a git checkout, clang-format failed).
set -eu
cd "$(dirname "$0")/.."

case "${1-}" in
"") check=false ;;
--check) check=true ;;
*)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac
if ! command -v clang-format >/dev/null 2>&1; then
    echo "format: clang-format is not installed (make deps installs it)" >&2
    exit 2
fi
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "format: not a git checkout, so there is no list of tracked files" >&2
    exit 2
fi

# The names travel NUL-separated and after "--", so no name can split or pass
# itself off as an option.
list=$(mktemp)
trap 'rm -f "$list"' EXIT
git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' >"$list"

if ! $check; then
    xargs -0 -r clang-format --style=file -i -- <"$list"
    exit 0
fi

# clang-format reports each place as FILE:LINE:COLUMN: error: ...; the names are
# what a reader needs. Any other failure is shown as clang-format said it.
if report=$(xargs -0 -r clang-format --style=file --dry-run --Werror -- <"$list" 2>&1); then
    unformatted=""
else
    unformatted=$(printf '%s\n' "$report" |
        sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
    if [ -z "$unformatted" ]; then
        printf '%s\n' "$report" >&2
        echo "format-check: clang-format failed" >&2
        exit 2
    fi
fi

if [ -n "$unformatted" ]; then
    count=$(printf '%s\n' "$unformatted" | wc -l)
    echo "format-check: $count file(s) differ from .clang-format:" >&2
    printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
    echo "Fix them with: make format   (or: clang-format -i FILE...)" >&2
    exit 1
fi
echo "format-check: $(tr -cd '\0' <"$list" | wc -c) files formatted"

#!/bin/sh
# Stands in for the node runner in the test of the comparison itself: runs the
# native runner ($NATIVE_RUNNER), then prints one byte more, spoils the saved
# circuit and exits with another status, each of which must be reported.
"$NATIVE_RUNNER" "$@"
printf x
for a in "$@"; do
    case "$a" in */saved.dps) echo spoilt >>"$a" ;; esac
done
exit 3

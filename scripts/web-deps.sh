#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the page's build and test tools into src/web/node_modules exactly as
# src/web/package-lock.json pins them. Silent when they are already there.
# No install script runs: every tool used works from the files npm unpacks, and
# none of them may fetch anything (a browser, a binary) of its own.
set -eu

web=$(cd "$(dirname "$0")/../src/web" && pwd)
stamp="$web/node_modules/.vevuza-lock"

if ! command -v npm >/dev/null 2>&1; then
    echo "web-deps: npm is missing: run ./scripts/install-deps.sh" >&2
    exit 1
fi
if [ -f "$stamp" ] && cmp -s "$stamp" "$web/package-lock.json"; then
    exit 0
fi
echo "web-deps: npm ci in $web"
# Written to a scratch copy first, so an interrupted install never leaves a
# stamp that claims a finished one.
(cd "$web" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
cp "$web/package-lock.json" "$stamp.partial"
mv "$stamp.partial" "$stamp"

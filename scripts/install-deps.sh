#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the build, the tests and the program need, the
# pugixml source the WebAssembly build compiles (the very version the native
# build links) and the page's tools from the npm registry (scripts/web-deps.sh,
# pinned by src/web/package-lock.json). Idempotent and silent when everything is
# present; runs as root or through sudo.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev libqt6opengl6-dev \
qt6-svg-dev qt6-charts-dev qt6-multimedia-dev libfluidsynth-dev timgm6mb-soundfont \
fonts-arphic-uming espeak-ng sox xvfb xauth libbenchmark-dev \
desktop-file-utils appstream sigrok-cli locales \
pulseaudio pulseaudio-utils qt6-translations-l10n \
libfmt-dev libpugixml-dev \
emscripten nodejs dpkg-dev clang-format chromium"

# Where the pugixml source is unpacked; cmake/wasm.cmake looks here too.
SOURCE_CACHE=/var/cache/vevuza/pugixml
SOURCE_LIST=/etc/apt/sources.list.d/vevuza-deb-src.sources

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    SUDO="none"
fi
as_root() {
    if [ "$SUDO" = none ]; then
        echo "install-deps: needs root or sudo to $*" >&2
        exit 1
    fi
    $SUDO env DEBIAN_FRONTEND=noninteractive "$@"
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
# A Node.js from elsewhere brings its own npm; Debian's nodejs needs Debian's.
if ! command -v npm >/dev/null 2>&1; then
    missing="$missing npm"
fi
if [ -n "$missing" ]; then
    echo "install-deps: installing$missing"
    as_root apt-get update -qq
    # shellcheck disable=SC2086
    as_root apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# deb-src entries mirroring every enabled deb entry (deb822 files and the
# one-line list alike), so apt-get source asks the same mirror and suites.
source_entries() {
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "$f" != "$SOURCE_LIST" ] || continue
        awk 'function flush() {
                 if (deb && uris != "") {
                     print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
                     if (comps != "") print "Components: " comps
                     if (signed != "") print "Signed-By: " signed
                     print ""
                 }
                 deb = 0; uris = suites = comps = signed = ""
             }
             /^[ \t]*$/ { flush(); next }
             /^#/ { next }
             /^Types:/ { for (i = 2; i <= NF; i++) if ($i == "deb") deb = 1 }
             /^Enabled:[ \t]*no/ { deb = 0; uris = "" }
             /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
             /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
             /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
             /^Signed-By:/ { sub(/^Signed-By:[ \t]*/, ""); signed = $0 }
             END { flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" {
                 opts = ""
                 if ($2 ~ /^\[/) { for (i = 2; $i !~ /\]$/; i++) ; start = i + 1 } else start = 2
                 if (start + 1 > NF) next
                 print "Types: deb-src"; print "URIs: " $start; print "Suites: " $(start + 1)
                 comps = ""; for (i = start + 2; i <= NF; i++) comps = comps (comps == "" ? "" : " ") $i
                 if (comps != "") print "Components: " comps
                 print ""
             }' "$f"
    done
}

version=$(dpkg-query -W -f='${source:Version}' libpugixml-dev)
target="$SOURCE_CACHE/$version"
if ! ls "$target"/pugixml-*/src/pugixml.cpp >/dev/null 2>&1; then
    echo "install-deps: fetching the pugixml $version source into $target"
    wanted=$(source_entries)
    if [ ! -f "$SOURCE_LIST" ] || [ "$(cat "$SOURCE_LIST")" != "$wanted" ]; then
        printf '%s\n' "$wanted" | as_root tee "$SOURCE_LIST" >/dev/null
    fi
    as_root apt-get update -qq
    as_root mkdir -p "$target"
    # Unpacked in a scratch folder first, so an interrupted fetch never looks finished.
    scratch="$target.partial"
    as_root rm -rf "$scratch"
    as_root mkdir -p "$scratch"
    if ! log=$(cd "$scratch" && as_root apt-get source -qq "pugixml=$version" 2>&1); then
        printf '%s\n' "$log" >&2
        echo "install-deps: apt-get source pugixml=$version failed" >&2
        exit 1
    fi
    as_root sh -c "mv '$scratch'/pugixml-*/ '$target'/ && rm -rf '$scratch'"
    as_root chmod -R a+rX "$SOURCE_CACHE"
fi

"$(dirname "$0")/web-deps.sh"

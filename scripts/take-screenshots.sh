#!/bin/sh
# Takes the user guide's pictures (docs/images/*.png) from the current window.
# The window is driven by build/src/app/vevuza_screenshots on Qt's offscreen
# platform: no X server, window manager or pointer positions are needed, and the
# same state is drawn on every run. The pictures are written to a scratch folder
# first and copied over docs/images only when every one of them was taken.
#
# Usage: scripts/take-screenshots.sh [BUILD_FOLDER]    (default: build)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
    cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" --target vevuza_screenshots

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
# Settings and recovery copies of their own, so nothing this machine remembers
# (the chosen speed, where a scope window was left) shows in the pictures, and
# nothing is left behind.
HOME="$scratch/home"
XDG_CONFIG_HOME="$scratch/config"
XDG_DATA_HOME="$scratch/data"
XDG_CACHE_HOME="$scratch/cache"
XDG_RUNTIME_DIR="$scratch/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export LC_ALL=C.UTF-8

"$build/src/app/vevuza_screenshots" "$root/examples" "$scratch/images"
mkdir -p "$root/docs/images"
cp "$scratch/images/"*.png "$root/docs/images/"
echo "pictures written to $root/docs/images"

# Every picture the guide and the README show must be one that exists.
missing=0
for doc in "$root/docs/guide.md" "$root/README.md"; do
    for picture in $(grep -o '](images/[^)]*)\|](docs/images/[^)]*)' "$doc" | sed 's/^](//; s/)$//'); do
        if [ ! -f "$(dirname "$doc")/$picture" ]; then
            echo "$doc shows $picture, which does not exist" >&2
            missing=1
        fi
    done
done
exit $missing

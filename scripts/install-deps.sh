#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the build, the tests and the program need.
# Idempotent and silent when everything is present; runs as root or through sudo.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config qt6-base-dev libqt6opengl6-dev \
qt6-svg-dev qt6-charts-dev qt6-multimedia-dev libfluidsynth-dev timgm6mb-soundfont \
fonts-arphic-uming espeak-ng sox xvfb xauth libbenchmark-dev \
desktop-file-utils appstream sigrok-cli locales \
pulseaudio pulseaudio-utils qt6-translations-l10n \
libfmt-dev libpugixml-dev nlohmann-json3-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: these packages are missing and neither root nor sudo is available:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null

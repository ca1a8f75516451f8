#!/bin/sh
# Takes docs/images/findings_828x589.png and findings_1600x1000.png: the blink
# circuit with a faulty program, run, at the default size and at full screen.
# Needs Xvfb, openbox, xdotool and ImageMagick's import.
# usage: scripts/findings-screenshots.sh [BUILD_DIR] [DISPLAY_NUMBER]
set -eu
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$SRC/build}
DISPLAY=:${2:-72}
export DISPLAY
WORK=$(mktemp -d)
trap 'kill $VZ $OB $XV 2>/dev/null || true; rm -rf "$WORK"' EXIT
printf '0 REM "VAREDUD"\r\n把 PB0 设为输出\r\n10 REM "DDRB 1"\r\n20 REM "PORTB = 1"\r\n30 rem "WAIT 50"\r\n40 REM "PORTB 0"\r\n50 REM "WAIT 50"\r\n60 REM "GOTO 25"\r\n' >"$WORK/faulty.txt"
Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 & XV=$!
sleep 1
openbox >/dev/null 2>&1 & OB=$!
sleep 1
# A fresh home: no remembered speed, places or recovery copies.
HOME=$WORK/home "$BUILD/src/app/vevuza" "$SRC/examples/blink.dps" "$WORK/faulty.txt" >/dev/null 2>&1 & VZ=$!
sleep 5
WID=$(xdotool search --sync --onlyvisible --name "云岫" | head -1)
xdotool windowmove --sync "$WID" 0 0
xdotool mousemove --window "$WID" 25 25 click 1 # 运行
sleep 2
import -window "$WID" "$SRC/docs/images/findings_828x589.png"
xdotool windowsize --sync "$WID" 1600 975
sleep 2
import -window root "$SRC/docs/images/findings_1600x1000.png"

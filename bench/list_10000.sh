#!/bin/bash
# Times Data > List of one variable of 10000 observations in the real program under
# Xvfb: from the press on OK until the listing ends (its Abort window goes), and
# saves the main window afterwards. Usage: bench/list_10000.sh [BINARY]
# Needs Xvfb, xdotool and ImageMagick's import (scripts/install-deps).
set -e
BIN=${1:-build/zorvat}
WORK=$(mktemp -d)
DISPLAY_NUMBER=$((90 + RANDOM % 100))
Xvfb :$DISPLAY_NUMBER -screen 0 1280x1024x24 >/dev/null 2>&1 &
XVFB=$!
trap 'kill $PROGRAM $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
export DISPLAY=:$DISPLAY_NUMBER HOME=$WORK
sleep 1
awk 'BEGIN { print "Ten_thousand"; print "-999999.000000"; print "x"; print "counting"
             print 10000; for (k = 0; k < 10000; k++) printf "%f\n", k }' >"$WORK/big.zvd"
"$BIN" "$WORK/big.zvd" >"$WORK/out.txt" 2>&1 &
PROGRAM=$!
sleep 1.5
xdotool key Return  # the first start's welcome message
sleep 0.5
MAIN=$(xdotool search --name "zorvat v0.80" | head -1)
# The Data menu's popup lists eight items; List is the sixth.
xdotool mousemove --window "$MAIN" 80 20 mousedown 1
sleep 0.5
POPUP=$(xdotool search --onlyvisible --name "" | while read -r w; do
    [ -z "$(xdotool getwindowname "$w")" ] && xdotool getwindowgeometry --shell "$w" |
        grep -q '^Y=31$' && echo "$w"; done | head -1)
eval "$(xdotool getwindowgeometry --shell "$POPUP")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 11 / 16))
sleep 0.3
xdotool mouseup 1
sleep 0.5
LIST=$(xdotool search --onlyvisible --name "Select Variables to List" | head -1)
xdotool mousemove --window "$LIST" 40 20 click 1
sleep 0.3
xdotool mousemove --window "$LIST" 120 345
START=$(date +%s.%N)
xdotool click 1
# The List window goes as the listing starts, the Abort window as it ends.
while xdotool search --onlyvisible --name "Select Variables to List" >/dev/null; do sleep 0.005; done
while xdotool search --onlyvisible --name "Abort List" >/dev/null; do sleep 0.005; done
END=$(date +%s.%N)
sleep 0.2
import -window "$MAIN" list_10000.png
awk -v s="$START" -v e="$END" \
    'BEGIN { printf "List of 10000 observations: %.3f s from OK (list_10000.png)\n", e - s }'

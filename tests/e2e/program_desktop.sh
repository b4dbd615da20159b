#!/usr/bin/env bash
# Desktop manners of Orvalet in a real X server, from a copy of the demo kit with many subfolders:
#   1. idle traffic: while the program waits (the caption clock ticking) it sends no image data to
#      the X server at all; a press of a button sends the button and nothing else;
#   2. the mouse wheel scrolls the folder list three lines a notch;
#   3. a character the window's font lacks (CJK) draws from a fallback font, not as the box that
#      characters no font has draw as;
#   4. Enter held on the update button: its auto-repeats leave the outcome's message box open;
#      after the release a new press closes it.
# The X11 screen counts its image requests into the file that ORVALET_X11_TRAFFIC names.

# Rectangles are words "x y width height", split where they are passed on.
# shellcheck disable=SC2086
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/program.sh"

require_tools Xvfb xdotool xprop xwininfo
start_xvfb

# The update button in the client area (x y width height), and its centre.
readonly UPDATE="316 407 77 29"
readonly UPDATE_X=$((316 + 77 / 2)) UPDATE_Y=$((407 + 29 / 2))
# The lines of the folder list, left of its scroll bar: x from 9, 380 pixels wide.
readonly LINE_X=9 LINE_W=380

kit=$(copy_kit "$E2E_TMP/kit")
for i in $(seq 10 49); do mkdir "$kit/d$i"; done
# Last in the list's order (names beyond ASCII sort after the others): two CJK characters, then two
# names of private-use characters that no font has, which draw as boxes.
mkdir "$kit/$(printf '\xe4\xb8\xad\xe6\x96\x87')" "$kit/$(printf '\xf4\x8f\xbf\xbc\xf4\x8f\xbf\xbc')" \
  "$kit/$(printf '\xf4\x8f\xbf\xbd\xf4\x8f\xbf\xbd')"
path_lines=$(folder_path_lines "$kit")
((path_lines + 1 <= 12)) || e2e_fail "the kit copy's path $kit is too deep for the folder list"

traffic=$E2E_TMP/traffic.log
: >"$traffic"
(cd "$kit" && ORVALET_X11_TRAFFIC=$traffic exec ./orvalet >&2) &
PROGRAM_PID=$!
on_exit "kill $PROGRAM_PID 2>/dev/null || true"
main=$(wait_for_window '^Orvalet: ' 30)
box=$(expect_message "$(kit_text "$kit" updatemodemessageexenotrunningandlocal)" 20)
close_message "$box" "$main"

# requests: image requests so far; bytes: their pixel bytes so far (the last line of the log).
requests() { tail -n 1 "$traffic" | awk '{print $1 + 0}'; }
bytes() { tail -n 1 "$traffic" | awk '{print $2 + 0}'; }

# ---- 1. Idle traffic ---------------------------------------------------------------------------
# Whatever the closed notice left to paint is sent within a moment (on a busy machine it may take
# longer: wait for a quiet second, at most ten); then five seconds of waiting.
for _ in $(seq 1 10); do
  r0=$(requests)
  sleep 1
  (($(requests) == r0)) && break
done
title=$(xdotool getwindowname "$main")
r0=$(requests)
((r0 > 0)) || e2e_fail "the traffic log is empty: the screen counted no picture at all"
sleep 5
[[ $(xdotool getwindowname "$main") != "$title" ]] || e2e_fail "the caption clock stands at '$title'"
r1=$(requests)
((r1 == r0)) || e2e_fail "the waiting program sent $((r1 - r0)) image requests in 5 s: $(tail -n $((r1 - r0)) "$traffic" | tr '\n' ';')"
echo "idle: no image request in 5 s while the caption clock ticked"

# The focus goes to the update button first (Tab from the folder list, which has it at start), so
# that the press moves no focus; then the button is pressed and the mouse leaves it before the
# release, which runs nothing.
xdotool key Tab
sleep 0.5
r0=$(requests) b0=$(bytes)
xdotool mousemove --window "$main" "$UPDATE_X" "$UPDATE_Y" mousedown 1
pressed() { (($(requests) > r0)) || { echo "the press sent no picture"; return 1; }; }
retry 5 pressed
sleep 0.3
r1=$(requests) b1=$(bytes)
read -r ux uy uw uh <<<"$UPDATE"
tail -n $((r1 - r0)) "$traffic" | awk -v ux="$ux" -v uy="$uy" -v uw="$uw" -v uh="$uh" '
  { if ($3 < ux || $4 < uy || $3 + $5 > ux + uw || $4 + $6 > uy + uh) { print "the press sent " $5 "x" $6 " at " $3 "," $4 ", outside the button"; exit 1 } }' ||
  e2e_fail "$(tail -n $((r1 - r0)) "$traffic" | tr '\n' ';')"
((b1 - b0 <= uw * uh * 4)) || e2e_fail "the press sent $((b1 - b0)) bytes, more than the button's picture"
echo "button press: $((r1 - r0)) image request(s), $((b1 - b0)) bytes, all inside the button"
xdotool mousemove --window "$main" 200 30 mouseup 1
sleep 0.3

# ---- 2. The wheel --------------------------------------------------------------------------------
row() {  # SHOT FIRST-ROW ROWS: the pixels of list rows FIRST .. FIRST+ROWS-1
  e2e_png dump "$1" "$LINE_X" $((LIST_LINE_TOP + $2 * LIST_LINE_HEIGHT)) "$LINE_W" $(($3 * LIST_LINE_HEIGHT))
}
before=$E2E_TMP/before.png after=$E2E_TMP/after.png
screenshot "$main" "$before"
xdotool mousemove --window "$main" 200 150 click 5
scrolled() {
  screenshot "$main" "$after"
  # One notch down: what was on rows 3 .. 11 is now on rows 0 .. 8.
  diff -q <(row "$before" 3 9) <(row "$after" 0 9) >/dev/null || { echo "one notch of the wheel did not scroll three lines"; return 1; }
}
retry 10 scrolled
xdotool click 4
scrolled_back() {
  screenshot "$main" "$after"
  diff -q <(row "$before" 0 12) <(row "$after" 0 12) >/dev/null || { echo "a notch up did not scroll back"; return 1; }
}
retry 10 scrolled_back
echo "wheel: a notch scrolls the folder list three lines, down and up"

# ---- 3. The fallback font ------------------------------------------------------------------------
# Far down: the last three lines (the CJK name, then the two names of boxes) end the view.
xdotool click --repeat 20 --delay 20 5
at_end() {
  screenshot "$main" "$after"
  diff -q <(row "$after" 10 1) <(row "$after" 11 1) >/dev/null || { echo "the last two lines do not show the same boxes"; return 1; }
}
retry 10 at_end
if diff -q <(row "$after" 9 1) <(row "$after" 10 1) >/dev/null; then
  e2e_fail "the CJK name draws as the boxes of characters no font has"
fi
white=$(row "$after" 9 1 | tr ' ' '\n' | grep -c '^FFFFFF$' || true)
((white >= 40)) || e2e_fail "the CJK name shows only $white pixels of text"
echo "fallback font: the CJK name draws its characters ($white pixels), not boxes"

# ---- 4. Enter held on the update button -----------------------------------------------------------
# The focus is still on the update button. Enter goes down and stays down: the update runs on the
# program's own folder and is refused; the held key's repeats (the server's own, and more presses
# without a release) must leave the message open.
xdotool keydown Return
box=$(expect_message "$(kit_text "$kit" updatemodemessagenovalidexefound)" 30)
for _ in $(seq 1 15); do
  xdotool keydown Return
  sleep 0.1
done
is_viewable "$box" || e2e_fail "the message box closed while Enter was held"
xdotool keyup Return
sleep 0.5
is_viewable "$box" || e2e_fail "the message box closed when Enter was released"
close_message "$box" "$main"
echo "held Enter: the message stayed open through the repeats; a new press closed it"

xdotool key Escape
expect_exit_status 0
wait_for_no_window '^Orvalet' 10

#!/usr/bin/env bash
# Orvalet's start in a real X server, from a copy of the demo kit: the start notice, the main window
# as a user sees it (compared with formshot's picture of the stored layout where the two must
# agree), the caption clock, the window manager's hints, the keys and the close request that must
# not end the program, the processor time while it waits, and Escape ending it with status 0.

# Rectangles are words "x y width height", split where they are passed on.
# shellcheck disable=SC2086
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/program.sh"

require_tools Xvfb xdotool xprop xwininfo
[[ -n ${ORVALET_FORMSHOT:-} && -x $ORVALET_FORMSHOT ]] || e2e_fail "ORVALET_FORMSHOT must name the formshot program"
form=$here/../../app/Pupdate.form
logo=$here/../../app/Logo.bmp

start_xvfb
kit=$(copy_kit "$E2E_TMP/kit")
language=$(kit_setting "$kit" Language)
start_program "$kit"

# The main window comes with the caption clock running; the start notice is shown over it.
main=$(wait_for_window '^Orvalet: ' 30)
box=$(expect_message "$(kit_text "$kit" updatemodemessageexenotrunningandlocal)" 20)
[[ $(message_boxes | wc -l) == 1 ]] || e2e_fail "more than one message box at start"
window_prop "$box" WM_TRANSIENT_FOR | grep -qi "# $(printf '0x%x' "$main")$" ||
  e2e_fail "the start notice is not transient for the main window: $(window_prop "$box" WM_TRANSIENT_FOR)"
# Where they stand (no window manager moves them here): the main window centred on the screen, the
# notice centred over it.
placement() {  # ID: "x y width height" of the window on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}'
}
read -r _ _ sw sh < <(placement "$(xwininfo -root | awk '/Window id:/ {print $4}')")
read -r mx my mw mh < <(placement "$main")
read -r bx by bw bh < <(placement "$box")
centred() {  # WHAT LEFT SIZE OUTER_LEFT OUTER_SIZE: the centres differ by at most a pixel
  local off=$(((2 * $2 + $3) - (2 * $4 + $5)))
  ((off >= -2 && off <= 2)) || e2e_fail "$1 is not centred: $2 + $3 / 2 against $4 + $5 / 2"
}
centred "the main window" "$mx" "$mw" 0 "$sw"
centred "the main window" "$my" "$mh" 0 "$sh"
centred "the start notice" "$bx" "$bw" "$mx" "$mw"
centred "the start notice" "$by" "$bh" "$my" "$mh"
# The caption clock: "Orvalet: ", the kit's language, three blanks and the time, ticking on under
# the notice.
title=$(xdotool getwindowname "$main")
[[ $title == "Orvalet: $language   "?* ]] || e2e_fail "the caption reads '$title'"
clock_moved() { [[ $(xdotool getwindowname "$main") != "$title" ]] || { echo "the caption clock stands at '$title'"; return 1; }; }
retry 10 clock_moved
echo "caption clock: '$title', running under the start notice"
close_message "$box" "$main"
echo "start notice shown and closed with Enter"

# ---- What the user sees ----------------------------------------------------------------------
size=$(xwininfo -id "$main" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}')
[[ $size == 421x460 ]] || e2e_fail "the client area is $size instead of 421x460"

# formshot's picture of the stored layout with the kit's captions, the main window's focus on the
# folder list (no button shows a focus rectangle) and the built-in logo.
caption_line() {  # TEXT: a control's Caption line, with its quotes doubled
  local q="'"
  printf "    Caption = '%s'\n" "${1//$q/$q$q}"
}
header_text=$(kit_text "$kit" updatemodeselectpathex)
exit_text=$(kit_text "$kit" Afslut)
update_text=$(kit_text "$kit" updatemodeupdate)
awk -v lh="$(caption_line "$header_text")" -v bx="$(caption_line "$exit_text")" -v bu="$(caption_line "$update_text")" '
  { print }
  /^  object Lheader: TLabelGX/ { print lh }
  /^  object Bafslut: TButtonGX/ { print bx }
  /^  object Bupdate: TButtonGX/ { print bu }' "$form" >"$E2E_TMP/captions.form"
[[ $(grep -c "Caption = " "$E2E_TMP/captions.form") == 4 ]] || e2e_fail "the captions did not go into the layout"
(cd "$E2E_TMP" && "$ORVALET_FORMSHOT" captions.form layout.png --picture "Ilogin=$logo") ||
  e2e_fail "formshot failed"

shot=$E2E_TMP/main.png
# shellcheck disable=SC2034  # LOGO is read through ${!name}
readonly HEADER="7 5 406 25" EXIT_BUTTON="28 407 77 29" UPDATE_BUTTON="316 407 77 29" LOGO="156 276 110 125"
readonly COMBO="7 36 406 22"

# The gradient label and buttons, and all around them, pixel for pixel as formshot draws them;
# the drive selector and the folder list show this machine's folders and are checked apart.
same_as_layout() {
  screenshot "$main" "$shot"
  local name rect
  for name in HEADER EXIT_BUTTON UPDATE_BUTTON LOGO; do
    rect=${!name}
    e2e_png same "$shot" "$E2E_TMP/layout.png" $rect >/dev/null || {
      echo "$name differs from formshot's picture: $(e2e_png same "$shot" "$E2E_TMP/layout.png" $rect)"
      return 1
    }
  done
  e2e_png same "$shot" "$E2E_TMP/layout.png" 0 0 421 460 -x $COMBO -x $LIST >/dev/null || {
    echo "the window differs from formshot's picture outside the folder controls"
    return 1
  }
}
retry 15 same_as_layout
echo "header, buttons, logo and background are as formshot draws the stored layout"

# And what they show, by themselves: a raised bevel (white top and left, black bottom and right),
# the gradient and a white caption.
check_bevel() {  # NAME X Y W H
  e2e_png dump "$shot" "${@:2}" | awk -v name="$1" '
    { for (x = 1; x <= NF; x++) p[NR - 1, x - 1] = $x; h = NR; w = NF }
    END {
      for (x = 0; x < w - 1; x++) if (p[0, x] != "FFFFFF") { bad = "the top row at " x ": " p[0, x]; break }
      for (y = 0; y < h - 1; y++) if (p[y, 0] != "FFFFFF") { bad = bad " the left column at " y ": " p[y, 0]; break }
      for (x = 0; x < w; x++) if (p[h - 1, x] != "000000") { bad = bad " the bottom row at " x ": " p[h - 1, x]; break }
      for (y = 0; y < h; y++) if (p[y, w - 1] != "000000") { bad = bad " the right column at " y ": " p[y, w - 1]; break }
      if (bad != "") { print name ": no raised bevel: " bad; exit 1 }
    }'
}

# The caption: white glyph pixels with their black shadow, centred across the control. Every
# other pixel is a grey of the gradient.
check_caption() {  # NAME X Y W H
  e2e_png dump "$shot" "${@:2}" | awk -v name="$1" '
    { for (x = 1; x <= NF; x++) p[NR - 1, x - 1] = $x; h = NR; w = NF }
    END {
      minx = w; maxx = -1
      for (y = 1; y < h - 1; y++)
        for (x = 1; x < w - 1; x++) {
          v = p[y, x]
          if (v == "FFFFFF") { white++; if (x < minx) minx = x; if (x > maxx) maxx = x }
          else if (v == "000000") black++
          else if (substr(v, 1, 2) != substr(v, 3, 2) || substr(v, 3, 2) != substr(v, 5, 2)) {
            print name ": a pixel that is not grey at " x "," y ": " v; exit 1
          }
        }
      if (white < 30 || black < 15) { print name ": no caption (" white + 0 " white, " black + 0 " shadow pixels)"; exit 1 }
      off = (minx + maxx) / 2 - (w - 1) / 2
      if (off > 3 || off < -3) { print name ": the caption is not centred (" minx " to " maxx " of " w ")"; exit 1 }
    }'
}

# The header: an elliptic gradient, black in the middle and lighter (towards silver) outwards.
check_header_gradient() {
  e2e_png dump "$shot" $HEADER | awk "$AWK_HEX"'
    function grey(v) { return hex(substr(v, 1, 2)) }
    function text(v) { return v == "FFFFFF" || v == "000000" }
    { for (x = 1; x <= NF; x++) p[NR - 1, x - 1] = $x; h = NR; w = NF }
    END {
      mid = int(h / 2)
      # The darkest gradient pixel of a row (the caption left out).
      for (y = 1; y < h - 1; y++) {
        dark[y] = 255
        for (x = 1; x < w - 1; x++) if (!text(p[y, x]) && grey(p[y, x]) < dark[y]) dark[y] = grey(p[y, x])
      }
      if (dark[mid] > 48) { printf "header: the middle row is not near black (darkest %02X)\n", dark[mid]; exit 1 }
      if (dark[1] < 96 || dark[h - 2] < 96) {
        printf "header: the top and bottom rows are not lighter (darkest %02X and %02X)\n", dark[1], dark[h - 2]; exit 1
      }
      for (y = 1; y < h - 1; y++)
        if (y != mid && dark[y] < dark[mid]) { print "header: row " y " is darker than the middle row"; exit 1 }
      # Along the middle row: lighter towards both ends, silver-ish at the ends.
      if (grey(p[mid, 1]) < 120 || grey(p[mid, w - 2]) < 120) {
        printf "header: the ends of the middle row are dark (%s, %s)\n", p[mid, 1], p[mid, w - 2]; exit 1
      }
      # Along the second row (no caption there): darkest in the middle, lighter outwards.
      for (x = 2; x < w - 1; x++) {
        a = grey(p[1, x - 1]); b = grey(p[1, x])
        if (x <= w / 2 && b > a || x > w / 2 + 1 && b < a) { print "header: the gradient of row 1 turns at " x; exit 1 }
      }
      # The corners are the lightest.
      if (grey(p[1, 1]) < 168 || grey(p[h - 2, w - 2]) < 168) { print "header: the corners are not silver-ish"; exit 1 }
    }'
}

# The buttons: a vertical gradient from silver at the top to black at the bottom.
check_button_gradient() {  # NAME X Y W H
  e2e_png dump "$shot" "${@:2}" | awk -v name="$1" "$AWK_HEX"'
    function grey(v) { return hex(substr(v, 1, 2)) }
    { for (x = 1; x <= NF; x++) p[NR - 1, x - 1] = $x; h = NR; w = NF }
    END {
      for (y = 2; y < h - 1; y++)
        for (x = 1; x < w - 1; x += w - 3)
          if (grey(p[y, x]) > grey(p[y - 1, x])) { print name ": the gradient gets lighter at row " y; exit 1 }
      if (grey(p[1, 1]) < 160 || grey(p[h - 2, 1]) > 32) {
        printf "%s: not silver to black (%s at the top, %s at the bottom)\n", name, p[1, 1], p[h - 2, 1]; exit 1
      }
    }'
}

# The folder list: the kit's path from "/" down (open folders), then its only subfolder, Celdo (a
# closed one); the kit's own line is selected.
path_lines=$(folder_path_lines "$kit")
lines=$((path_lines + 1))
((lines <= 12)) || e2e_fail "the kit copy's path $kit is too deep for the folder list to show it whole"

check_view() {
  screenshot "$main" "$shot"
  check_bevel header $HEADER && check_bevel exit-button $EXIT_BUTTON && check_bevel update-button $UPDATE_BUTTON &&
    check_caption header $HEADER && check_caption exit-button $EXIT_BUTTON &&
    check_caption update-button $UPDATE_BUTTON && check_header_gradient &&
    check_button_gradient exit-button $EXIT_BUTTON && check_button_gradient update-button $UPDATE_BUTTON &&
    check_folder_list "$shot" "$lines" "$path_lines" "$((path_lines - 1))"
}
retry 15 check_view
echo "the window shows the header, the buttons and the folder list on $kit"

# ---- What the window manager is told -----------------------------------------------------------
# _MOTIF_WM_HINTS: flags (functions and decorations given), functions, decorations, ...; the
# functions hold no close (32), minimise (8) or maximise (16), the decorations no such buttons.
hints=$(window_prop "$main" _MOTIF_WM_HINTS)
read -r flags functions decorations _ < <(sed 's/^[^=]*= *//; s/,/ /g' <<<"$hints")
((flags & 1)) || e2e_fail "the hints give no functions: $hints"
((functions & (8 | 16 | 32))) && e2e_fail "the window offers to close, minimise or maximise: $hints"
((functions & 4)) || e2e_fail "the window cannot be moved: $hints"
((flags & 2 && decorations & (32 | 64))) && e2e_fail "the frame shows a minimise or maximise button: $hints"
window_prop "$main" WM_PROTOCOLS | grep -q 'WM_DELETE_WINDOW' || e2e_fail "WM_DELETE_WINDOW is not advertised"
window_prop "$main" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || e2e_fail "no 32 x 32 icon in _NET_WM_ICON"
echo "hints: $hints; WM_DELETE_WINDOW advertised; icon set"

# ---- Ways that must not end the program --------------------------------------------------------
still_there() {  # WHAT: the program runs on with its main window and no other window
  local deadline=$((SECONDS + 2)) others
  while ((SECONDS < deadline)); do
    expect_running "$1"
    is_viewable "$main" || e2e_fail "the main window went away after $1"
    others=$(xdotool search --onlyvisible --name '.' 2>/dev/null | grep -vx "$main" || true)
    [[ -z $others ]] || e2e_fail "a window showed after $1: $(xdotool getwindowname "${others%%$'\n'*}" 2>/dev/null)"
    sleep 0.2
  done
}
xdotool key alt+F4
still_there "Alt+F4"
xdotool key F1
still_there "F1"
xdotool key F12
still_there "F12"
send_close "$main"
still_there "a close request"
echo "Alt+F4, F1, F12 and a close request leave the program running"

# ---- Waiting costs nothing but the clock ---------------------------------------------------------
wait_for_focus "$main"
before=$(cpu_ms "$PROGRAM_PID")
sleep 10
after=$(cpu_ms "$PROGRAM_PID")
used=$((after - before))
echo "processor time while waiting 10 s: ${used} ms"
((used <= 1000)) || e2e_fail "the waiting program used ${used} ms of processor time in 10 s"

# ---- Escape ends it ------------------------------------------------------------------------------
xdotool key Escape
expect_exit_status 0
wait_for_no_window '^Orvalet' 10
echo "Escape ended the program with status 0"

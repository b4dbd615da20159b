# Shared functions of the end-to-end runs of Orvalet itself, on top of lib.sh (source lib.sh first).
# ORVALET_KIT names the demo kit that the build lays out; every run works on a copy of it, so the
# build's kit is never changed.
#
#   kit=$(copy_kit "$E2E_TMP/kit")
#   start_program "$kit"                  # PROGRAM_PID; ended at exit if it still runs
#   main=$(wait_for_window '^Orvalet: ' 30)
#   box=$(expect_message "$(kit_text "$kit" updatemodemessageupdateok)")
#   close_message "$box"                  # Enter, as a user would, once the box has the focus

# copy_kit DEST: copies the demo kit to DEST (which must not exist) and prints DEST's full path.
copy_kit() {
  [[ -n ${ORVALET_KIT:-} ]] || e2e_fail "ORVALET_KIT must name the demo kit laid out by the build"
  [[ -x $ORVALET_KIT/orvalet && -f $ORVALET_KIT/mirel.so ]] || e2e_fail "no program in the kit $ORVALET_KIT"
  cp -R "$ORVALET_KIT" "$1" || e2e_fail "cannot copy the kit to $1"
  realpath "$1"
}

# kit_text KIT KEY: the kit's text for KEY, from its mirel.lng (lines key=text).
kit_text() {
  local text
  text=$(sed -n "s/^$2=//p" "$1/mirel.lng" | head -n 1)
  [[ -n $text ]] || e2e_fail "the kit's mirel.lng has no text for $2"
  printf '%s' "$text"
}

# kit_setting KIT KEY: a value of the kit's orvalet.ini.
kit_setting() {
  sed -n "s/^$2=//p" "$1/orvalet.ini" | head -n 1
}

PROGRAM_PID=""

# The program's log of runs goes to the run's scratch folder, never to the user's own.
export XDG_STATE_HOME="$E2E_TMP/state"
RUN_LOG="$XDG_STATE_HOME/orvalet/orvalet.log"

# start_program KIT: starts the kit's program in the background, from the kit's folder (call it
# directly, not in $(...)). Its output goes to stderr.
start_program() {
  (cd "$1" && exec ./orvalet >&2) &
  PROGRAM_PID=$!
  on_exit "kill $PROGRAM_PID 2>/dev/null || true"
}

# expect_running: the program still runs.
expect_running() {
  is_running "$PROGRAM_PID" || e2e_fail "the program ended ($*)"
}

# expect_exit_status STATUS [TIMEOUT=20]: the program ends with STATUS.
expect_exit_status() {
  wait_for_exit "$PROGRAM_PID" "${2:-20}"
  [[ $E2E_STATUS == "$1" ]] || e2e_fail "the program ended with status $E2E_STATUS instead of $1"
}

# Visible windows of the program's message boxes: dialogs named "Orvalet", as decimal ids.
message_boxes() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Orvalet$' 2>/dev/null || true); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_DIALOG'; then
      echo "$id"
    fi
  done
}

# wait_for_message_box [TIMEOUT=20]: prints the id of the program's message box once one shows.
wait_for_message_box() {
  local timeout=${1:-20} deadline id
  deadline=$((SECONDS + timeout))
  while ((SECONDS <= deadline)); do
    id=$(message_boxes | head -n 1)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    is_running "$PROGRAM_PID" || e2e_fail "the program ended without showing a message"
    sleep 0.1
  done
  e2e_fail "no message box within ${timeout}s"
}

# The bytes of a string as lower-case hex, two digits a byte.
hex_of() {
  printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'
}

# window_text_hex ID: the window's text (the _ORV_WINDOW_TEXT property) as hex bytes.
window_text_hex() {
  local line byte out=""
  line=$(xprop -id "$1" -notype -f _ORV_WINDOW_TEXT 8x _ORV_WINDOW_TEXT 2>/dev/null) || return 1
  [[ $line == *=* ]] || return 1
  line=${line#*= }
  for byte in ${line//,/ }; do
    printf -v byte '%02x' "$byte"
    out+=$byte
  done
  echo "$out"
}

# expect_message TEXT [TIMEOUT=20]: waits for a message box, checks that it shows TEXT (byte for
# byte) and prints its id.
expect_message() {
  local id want got
  id=$(wait_for_message_box "${2:-20}")
  want=$(hex_of "$1")
  got=$(window_text_hex "$id") || e2e_fail "the message box $id has no text property"
  if [[ $got != "$want" ]]; then
    # shellcheck disable=SC2001
    e2e_fail "the message box shows '$(printf '%b' "$(sed 's/../\\x&/g' <<<"$got")")' instead of '$1'"
  fi
  echo "$id"
}

# focused_window: the window that has the keyboard focus, as a decimal id (empty for none).
focused_window() {
  xdotool getwindowfocus 2>/dev/null || true
}

# wait_for_focus ID [TIMEOUT=10]: keys go to the window ID (the program gives the focus itself).
wait_for_focus() {
  local timeout=${2:-10} deadline
  deadline=$((SECONDS + timeout))
  while [[ $(focused_window) != "$1" ]]; do
    ((SECONDS <= deadline)) || e2e_fail "window $1 does not get the keyboard focus (it is on '$(focused_window)')"
    sleep 0.05
  done
}

# is_viewable ID: the window exists and is shown.
is_viewable() {
  xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# wait_until_gone ID [TIMEOUT=10]: the window is no longer shown.
wait_until_gone() {
  local timeout=${2:-10} deadline
  deadline=$((SECONDS + timeout))
  while is_viewable "$1"; do
    ((SECONDS <= deadline)) || e2e_fail "window $1 is still shown after ${timeout}s"
    sleep 0.05
  done
}

# close_message ID [MAIN]: presses Enter in the message box, as a user closing it, and waits until
# it is gone (and, given MAIN, until the main window has the focus back).
close_message() {
  wait_for_focus "$1"
  xdotool key Return
  wait_until_gone "$1"
  if [[ -n ${2:-} ]]; then wait_for_focus "$2"; fi
}

# retry TIMEOUT COMMAND...: runs COMMAND until it succeeds; after TIMEOUT seconds it fails with
# the command's last output.
retry() {
  local timeout=$1 deadline out
  shift
  deadline=$((SECONDS + timeout))
  until out=$("$@" 2>&1); do
    ((SECONDS <= deadline)) || e2e_fail "$out"
    sleep 0.2
  done
  if [[ -n $out ]]; then echo "$out"; fi
}

# e2e_png ARGS...: the picture reader (see png.cpp).
e2e_png() {
  "$(e2e_helper e2e_png)" "$@"
}

# folder_state DIR: every file below DIR with its checksum, sorted, for before/after comparisons.
folder_state() {
  (cd "$1" && find . -type f -print0 | sort -z | xargs -0 cksum)
}

# ---- The main window's picture -------------------------------------------------------------------
# Pixels come from `e2e_png dump` as RRGGBB; hex() reads one channel of them in awk.
readonly AWK_HEX='function hex(s) { return (index("0123456789ABCDEF", substr(s, 1, 1)) - 1) * 16 + index("0123456789ABCDEF", substr(s, 2, 1)) - 1 }
'
# The folder list in the client area (x y width height); its lines, 16 pixels high, start inside
# its two-pixel edge, at y = 62 in the client area.
# shellcheck disable=SC2034  # LIST_LINE_TOP is for the scripts that click a line
readonly LIST="7 60 406 205" LIST_LINE_TOP=62 LIST_LINE_HEIGHT=16

# folder_path_lines FOLDER: how many lines the folder list gives the path of FOLDER ("/" and
# each folder down to it).
folder_path_lines() {
  echo $(($(tr -cd / <<<"$1" | wc -c) + 1))
}

# check_folder_list SHOT LINES OPEN SELECTED: in the screenshot, the folder list is black with
# LINES lines of names and nothing below them; the first OPEN lines (the path) show an open
# folder, the others a closed one; only line SELECTED (from 0) carries the selection's blue.
# Prints what is wrong and fails otherwise.
check_folder_list() {
  # shellcheck disable=SC2086
  e2e_png dump "$1" $LIST | awk -v lines="$2" -v open="$3" -v selected="$4" -v height="$LIST_LINE_HEIGHT" "$AWK_HEX"'
    function blue(v) { return hex(substr(v, 5, 2)) >= 96 && hex(substr(v, 1, 2)) < 64 && hex(substr(v, 3, 2)) < 64 }
    { for (x = 1; x <= NF; x++) p[NR - 1, x - 1] = $x; h = NR; w = NF }
    END {
      # Inside the edge: lines from the top down.
      for (y = 2; y < h - 2; y++) {
        line = int((y - 2) / height)
        for (x = 2; x < w - 2; x++) {
          v = p[y, x]
          if (v == "000000") continue
          if (line >= lines) { print "folder list: something drawn below its " lines " lines at " x "," y ": " v; exit 1 }
          if (v == "FFFFFF") text[line]++
          else if (blue(v)) mark[line]++
          else if (v == "D8A828") opened[line]++  # the inside of an open folder glyph
        }
      }
      for (i = 0; i < lines; i++) {
        if (text[i] < 3) { print "folder list: line " i " shows no name"; exit 1 }
        if (i < open && opened[i] < 10) { print "folder list: line " i " does not show an open folder"; exit 1 }
        if (i >= open && opened[i] > 0) { print "folder list: line " i " shows an open folder"; exit 1 }
        if (i == selected && mark[i] < 20) { print "folder list: line " i " is not selected"; exit 1 }
        if (i != selected && mark[i] > 0) { print "folder list: line " i " is selected instead of line " selected; exit 1 }
      }
    }'
}

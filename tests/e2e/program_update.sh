#!/usr/bin/env bash
# The update in a real X server, from copies of the demo kit, as a user does it:
#   1. the keyboard opens the sample suite folder Celdo in the folder list (Down, Enter) and a
#      mouse click on the update button installs the language: the success message, the kit's
#      files in Celdo and the replaced ones beside them under their backup names;
#   2. the update button pressed at once, on the program's own folder, is refused and changes no
#      file; then a double-click opens Celdo and the keyboard presses the update button (Tab,
#      Enter), and the language is installed as before;
#   3. a copy that fails (a folder stands where a language file should go): the failure message,
#      the suite folder as it was, and the run in the log.
# Each run ends with Escape and status 0.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/program.sh"

require_tools Xvfb xdotool xprop xwininfo
start_xvfb

# The update button's centre in the client area.
readonly UPDATE_X=$((316 + 77 / 2)) UPDATE_Y=$((407 + 29 / 2))

# start_in KIT: starts the program and closes the start notice; MAIN is the main window's id.
start_in() {
  local box
  start_program "$1"
  MAIN=$(wait_for_window '^Orvalet: ' 30)
  box=$(expect_message "$(kit_text "$1" updatemodemessageexenotrunningandlocal)" 20)
  close_message "$box" "$MAIN"
}

# expect_list MAIN LINES OPEN SELECTED: the folder list shows LINES lines, the first OPEN of them
# open folders, line SELECTED selected (see check_folder_list).
expect_list() {
  local shot=$E2E_TMP/list.png
  list_is() {
    screenshot "$1" "$shot"
    check_folder_list "$shot" "$2" "$3" "$4"
  }
  retry 15 list_is "$@"
}

# own_files KIT: the state of the kit's own files (all but the suite folder Celdo).
own_files() {
  folder_state "$1" | grep -v ' \./Celdo/'
}

# expect_installed KIT BEFORE OWN: KIT/Celdo holds the kit's language files, the files they
# replaced (as they are in the folder BEFORE) under their backup names, its program file unchanged,
# and nothing else; the kit's own files are as the state OWN records them.
expect_installed() {
  local kit=$1 before=$2 target=$1/Celdo f
  for f in mirel.lng celdo.lan celdo_hjaelp.txt; do
    cmp -s "$kit/$f" "$target/$f" || e2e_fail "Celdo/$f is not the kit's $f"
  done
  cmp -s "$before/mirel.lng" "$target/mirel.ln~" || e2e_fail "Celdo/mirel.ln~ does not hold the old mirel.lng"
  cmp -s "$before/celdo.lan" "$target/celdo.la~" || e2e_fail "Celdo/celdo.la~ does not hold the old celdo.lan"
  cmp -s "$before/celdo.exe" "$target/celdo.exe" || e2e_fail "Celdo/celdo.exe changed"
  local files
  # shellcheck disable=SC2012  # the names are the kit's own
  files=$(cd "$target" && LC_ALL=C ls -A | tr '\n' ' ')
  [[ $files == "celdo.exe celdo.lan celdo.la~ celdo_hjaelp.txt mirel.lng mirel.ln~ " ]] ||
    e2e_fail "Celdo holds: $files"
  own_files "$kit" | diff - "$3" >/dev/null || e2e_fail "the program's own files changed"
}

# ---- 1. Keyboard to Celdo, a click on the update button --------------------------------------------
kit=$(copy_kit "$E2E_TMP/kit1")
cp -R "$kit/Celdo" "$E2E_TMP/celdo-before"
own_files "$kit" >"$E2E_TMP/own-before"
path_lines=$(folder_path_lines "$kit")
((path_lines + 1 <= 12)) || e2e_fail "the kit copy's path $kit is too deep for the folder list to show it whole"

start_in "$kit"
main=$MAIN
# The list opens on the kit's folder, its line selected; Celdo is the line after it.
lines=$((path_lines + 1))
expect_list "$main" "$lines" "$path_lines" $((path_lines - 1))
xdotool key Down
expect_list "$main" "$lines" "$path_lines" "$path_lines"
xdotool key Return
# Celdo is open: its line is the last of the path, and it has no subfolders.
expect_list "$main" "$lines" "$lines" "$path_lines"
xdotool mousemove --window "$main" "$UPDATE_X" "$UPDATE_Y" click 1
box=$(expect_message "$(kit_text "$kit" updatemodemessageupdateok)" 30)
# The files are in place while the message is shown.
expect_installed "$kit" "$E2E_TMP/celdo-before" "$E2E_TMP/own-before"
close_message "$box" "$main"
xdotool key Escape
expect_exit_status 0
wait_for_no_window '^Orvalet' 10
echo "run 1: Down, Enter and a click on the update button installed the language in Celdo"

# ---- 2. The program's own folder refused; a double-click to Celdo, Tab and Enter ----------------------
kit=$(copy_kit "$E2E_TMP/kit2")
folder_state "$kit" >"$E2E_TMP/kit2-before"
path_lines=$(folder_path_lines "$kit")
lines=$((path_lines + 1))
start_in "$kit"
main=$MAIN
xdotool mousemove --window "$main" "$UPDATE_X" "$UPDATE_Y" click 1
box=$(expect_message "$(kit_text "$kit" updatemodemessagenovalidexefound)" 30)
close_message "$box" "$main"
diff <(folder_state "$kit") "$E2E_TMP/kit2-before" >/dev/null || e2e_fail "a refused update changed files"
echo "run 2: the update in the program's own folder is refused, no file changed"

# A double-click on Celdo's line opens it: Celdo is then open, selected, and no subfolder follows.
# The two clicks must come within the double-click time by the server's clock; on a busy machine
# xdotool may be held up between them, so a double-click that came out as two clicks is tried
# again (on the opened line a double-click changes nothing).
celdo_y=$((LIST_LINE_TOP + path_lines * LIST_LINE_HEIGHT + LIST_LINE_HEIGHT / 2))
celdo_opened() {  # TIMEOUT
  local deadline=$((SECONDS + $1)) shot=$E2E_TMP/list.png
  until screenshot "$main" "$shot" && check_folder_list "$shot" "$lines" "$lines" "$path_lines" >/dev/null; do
    ((SECONDS <= deadline)) || return 1
    sleep 0.2
  done
}
for attempt in 1 2 3; do
  xdotool mousemove --window "$main" 120 "$celdo_y" click --repeat 2 --delay 80 1
  celdo_opened 5 && break
  ((attempt < 3)) || expect_list "$main" "$lines" "$lines" "$path_lines"
done
# The focus is on the folder list; Tab moves it to the update button, Enter presses it.
xdotool key Tab
xdotool key Return
box=$(expect_message "$(kit_text "$kit" updatemodemessageupdateok)" 30)
expect_installed "$kit" "$E2E_TMP/celdo-before" "$E2E_TMP/own-before"
close_message "$box" "$main"
xdotool key Escape
expect_exit_status 0
wait_for_no_window '^Orvalet' 10
echo "run 2: a double-click on Celdo, Tab and Enter installed the language"

# ---- 3. A copy that fails: the failure message, nothing changed ---------------------------------------
kit=$(copy_kit "$E2E_TMP/kit3")
mkdir "$kit/Celdo/celdo_hjaelp.txt"
folder_state "$kit" >"$E2E_TMP/kit3-before"
path_lines=$(folder_path_lines "$kit")
lines=$((path_lines + 1))
start_in "$kit"
main=$MAIN
xdotool key Down
expect_list "$main" "$lines" "$path_lines" "$path_lines"
xdotool key Return
# Celdo is open; the folder in the way shows as its subfolder.
expect_list "$main" $((lines + 1)) "$lines" "$path_lines"
xdotool mousemove --window "$main" "$UPDATE_X" "$UPDATE_Y" click 1
box=$(expect_message "$(kit_text "$kit" updatemodemessageerrorupdating)" 30)
diff <(folder_state "$kit") "$E2E_TMP/kit3-before" >/dev/null || e2e_fail "a failed update left files changed"
[[ -d $kit/Celdo/celdo_hjaelp.txt ]] || e2e_fail "the folder in the way is gone"
grep -q "^outcome: failed, undone$" "$RUN_LOG" || e2e_fail "the log does not record the failed run: $(cat "$RUN_LOG" 2>&1)"
close_message "$box" "$main"
xdotool key Escape
expect_exit_status 0
wait_for_no_window '^Orvalet' 10
echo "run 3: a copy that failed showed the failure message and changed no file"

#!/usr/bin/env bash
# Orvalet with settings that fail the check, in a real X server: the settings message shows (and no
# start notice), Enter closes it, and the program ends with status 0 leaving no window behind.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/program.sh"

require_tools Xvfb xdotool xprop xwininfo
start_xvfb

# Each case breaks a fresh copy of the kit in its own way.
break_fcount_beyond_the_files() { sed -i 's/^FCount=.*/FCount=5/' "$1/orvalet.ini"; }
break_fcount_not_a_number() { sed -i 's/^FCount=.*/FCount=abc/' "$1/orvalet.ini"; }
break_listed_file_missing() { rm "$1/celdo.lan"; }
break_no_settings_file() { rm "$1/orvalet.ini"; }

for case in fcount_beyond_the_files fcount_not_a_number listed_file_missing no_settings_file; do
  kit=$(copy_kit "$E2E_TMP/$case")
  "break_$case" "$kit"
  start_program "$kit"
  box=$(expect_message "$(kit_text "$kit" updatemodemessageerrorupdatesettings)" 30)
  [[ $(message_boxes | wc -l) == 1 ]] || e2e_fail "$case: more than one message box"
  close_message "$box"
  # The program ends by itself: no start notice, nothing else to close.
  expect_exit_status 0 20
  wait_for_no_window '^Orvalet' 10
  echo "$case: the settings message, then the end with status 0 and no window left"
done

# Shared functions of the end-to-end tests, which run programs in a virtual X server of their own.
# Source it from a bash script that runs with `set -euo pipefail`:
#
#   source "$(dirname "$0")/lib.sh"
#   start_xvfb                         # own server on a free display; DISPLAY is exported
#   id=$(wait_for_window '^Orvalet')   # first visible window whose name matches, as a decimal id
#   screenshot "$id" out.png           # the window's client area as PNG
#   send_close "$id"                   # WM_DELETE_WINDOW, as a window manager's close button
#   wait_for_exit "$pid"               # waits for a background job; its status in E2E_STATUS
#
# The helpers e2e_xshot and e2e_send_close are looked up in $E2E_BIN (the build directory that
# holds them). Everything started here is ended when the script exits.

XVFB_PID=""
E2E_STATUS=""
_E2E_CLEANUPS=()

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Runs a command when the script exits, the last registered first.
on_exit() {
  _E2E_CLEANUPS+=("$*")
}

_e2e_run_cleanups() {
  local status=$? i
  for ((i = ${#_E2E_CLEANUPS[@]} - 1; i >= 0; i--)); do
    eval "${_E2E_CLEANUPS[i]}" || true
  done
  _E2E_CLEANUPS=()
  return "$status"
}
trap _e2e_run_cleanups EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A scratch directory for this run, removed at exit.
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/orvalet-e2e.XXXXXX")
on_exit "rm -rf '$E2E_TMP'"

require_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || e2e_fail "$t is not installed (scripts/setup installs it)"
  done
}

e2e_helper() {
  [[ -n ${E2E_BIN:-} ]] || e2e_fail "E2E_BIN must name the directory with the e2e helpers"
  [[ -x $E2E_BIN/$1 ]] || e2e_fail "helper $E2E_BIN/$1 is missing; build the target $1"
  echo "$E2E_BIN/$1"
}

# Starts Xvfb on a display number that the server itself finds free (-displayfd), 1280x1024 at
# 24 bits, waits until it accepts connections and exports DISPLAY. The server ends at exit.
start_xvfb() {
  require_tools Xvfb
  local fd_file="$E2E_TMP/xvfb.display" log="$E2E_TMP/xvfb.log" n="" i
  : >"$fd_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fd_file" >"$log" 2>&1 &
  XVFB_PID=$!
  on_exit stop_xvfb
  # The server writes its display number and a newline once it is ready.
  for ((i = 0; i < 200; i++)); do
    if [[ $(wc -l <"$fd_file") -ge 1 ]]; then
      read -r n <"$fd_file"
      break
    fi
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$log" >&2; e2e_fail "Xvfb did not start"; }
    sleep 0.05
  done
  [[ $n =~ ^[0-9]+$ ]] || { cat "$log" >&2; e2e_fail "Xvfb gave no display number"; }
  export DISPLAY=":$n"
}

stop_xvfb() {
  if [[ -n $XVFB_PID ]]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

# wait_for_window NAME-REGEX [TIMEOUT-SECONDS=10]: prints the decimal id of the first visible
# window whose name matches.
wait_for_window() {
  require_tools xdotool
  local pattern=$1 timeout=${2:-10} id="" deadline
  deadline=$((SECONDS + timeout))
  while ((SECONDS <= deadline)); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1 || true)
    if [[ -n $id ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "no window named '$pattern' within ${timeout}s"
}

# wait_for_no_window NAME-REGEX [TIMEOUT-SECONDS=10]: returns once no visible window matches.
wait_for_no_window() {
  require_tools xdotool
  local pattern=$1 timeout=${2:-10} deadline
  deadline=$((SECONDS + timeout))
  while ((SECONDS <= deadline)); do
    if [[ -z $(xdotool search --onlyvisible --name "$pattern" 2>/dev/null || true) ]]; then
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "a window named '$pattern' is still there after ${timeout}s"
}

# screenshot WINDOW-ID OUT.png: the window's client area as the X server shows it.
screenshot() {
  "$(e2e_helper e2e_xshot)" "$1" "$2" || e2e_fail "cannot take a screenshot of window $1"
}

# send_close WINDOW-ID: the close request of a window manager's close button.
send_close() {
  "$(e2e_helper e2e_send_close)" "$1" || e2e_fail "cannot send a close request to window $1"
}

# window_prop WINDOW-ID PROPERTY: the property as xprop prints it.
window_prop() {
  require_tools xprop
  xprop -id "$1" "$2"
}

# is_running PID: true while the process lives (and is not a zombie).
is_running() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [[ -n $state && $state != Z ]]
}

# wait_for_exit PID [TIMEOUT-SECONDS=10]: waits for a background job of this shell (call it
# directly, not in $(...), which runs in a subshell that cannot wait for it) and sets E2E_STATUS
# to its exit status; fails when it still runs at the timeout.
# shellcheck disable=SC2034  # E2E_STATUS is read by the scripts that source this file
wait_for_exit() {
  local pid=$1 timeout=${2:-10} deadline
  deadline=$((SECONDS + timeout))
  while is_running "$pid"; do
    ((SECONDS <= deadline)) || e2e_fail "process $pid still runs after ${timeout}s"
    sleep 0.1
  done
  E2E_STATUS=0
  wait "$pid" || E2E_STATUS=$?
}

# cpu_ms PID: processor time (user + system) the process has used so far, in milliseconds.
cpu_ms() {
  local ticks hz
  hz=$(getconf CLK_TCK)
  # Fields 14 and 15 of /proc/PID/stat, counted after the command name in parentheses.
  ticks=$(sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}') || e2e_fail "no process $1"
  echo $((ticks * 1000 / hz))
}

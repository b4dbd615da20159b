#!/usr/bin/env bash
# Runs the X11 screen's smoke test (the program given, with its arguments) in a virtual X server of
# its own, with no window manager. E2E_BIN names the directory of the e2e helpers.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

(($# >= 1)) || e2e_fail "usage: x11_smoke.sh X11_SMOKE [test arguments]"
require_tools Xvfb xdotool
start_xvfb
"$@"

#!/usr/bin/env bash
# The program needs mirel.so from its own folder: without it (or with a library that lacks an
# entry) it names the file, exits with a non-zero status and opens no window.
set -euo pipefail
kit=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$kit" "$tmp/kit"
rm "$tmp/kit/mirel.so"

check() {
  local what=$1 status
  set +e
  # No display is needed to fail: the library is loaded before any window.
  out=$(env -u DISPLAY "$tmp/kit/orvalet" 2>&1)
  status=$?
  set -e
  if [[ $status -eq 0 ]]; then
    echo "FAIL ($what): the program exited with status 0" >&2
    exit 1
  fi
  if [[ $out != *"$tmp/kit/mirel.so"* ]]; then
    echo "FAIL ($what): the error does not name the library: $out" >&2
    exit 1
  fi
  echo "ok ($what): $out"
}

check "missing library"
# A shared object without the two entries.
cp /lib/x86_64-linux-gnu/libdl.so.2 "$tmp/kit/mirel.so" 2>/dev/null || cp "$(ldd /bin/true | awk '/libc.so/ {print $3}')" "$tmp/kit/mirel.so"
check "library without entries"

#!/usr/bin/env bash
# The quiet mode of the program itself, without an X server (DISPLAY unset): each exit code of
# --install on copies of the demo kit with the message the window would show on standard output,
# --check, --help, --version and usage errors that name the bad argument; the log of runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../e2e/lib.sh"
source "$here/../e2e/program.sh"

# quiet STATUS KIT ARGS...: runs KIT's program without a display; its output in OUT and ERR; fails
# unless it ends with STATUS.
quiet() {
  local want=$1 kit=$2 status
  shift 2
  set +e
  env -u DISPLAY "$kit/orvalet" "$@" >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  status=$?
  set -e
  OUT=$(cat "$E2E_TMP/out")
  ERR=$(cat "$E2E_TMP/err")
  [[ $status == "$want" ]] ||
    e2e_fail "orvalet $* ended with $status instead of $want; out: $OUT; err: $ERR"
}

expect_out() {
  [[ $OUT == "$1" ]] || e2e_fail "standard output is '$OUT' instead of '$1'"
}

expect_err_has() {
  [[ $ERR == *"$1"* ]] || e2e_fail "standard error lacks '$1': $ERR"
}

# ---- 0: installed ----------------------------------------------------------------------------------
kit=$(copy_kit "$E2E_TMP/kit0")
cp "$kit/celdo.lan" "$E2E_TMP/new-celdo.lan"
cp "$kit/Celdo/celdo.lan" "$E2E_TMP/old-celdo.lan"
quiet 0 "$kit" --install "$kit/Celdo"
expect_out "$(kit_text "$kit" updatemodemessageupdateok)"
cmp -s "$kit/Celdo/celdo.lan" "$E2E_TMP/new-celdo.lan" || e2e_fail "celdo.lan was not installed"
cmp -s "$kit/Celdo/celdo.la~" "$E2E_TMP/old-celdo.lan" || e2e_fail "the old celdo.lan is not its backup"
grep -q "^folder: $kit/Celdo" "$RUN_LOG" || e2e_fail "the log does not name the folder: $(cat "$RUN_LOG")"
grep -q "^language: $(kit_setting "$kit" Language)$" "$RUN_LOG" || e2e_fail "the log does not name the language"
grep -q "^outcome: installed$" "$RUN_LOG" || e2e_fail "the log does not record the run"
echo "0: installed, with the window's message and a record in the log"

# ---- 1: failed and undone (a folder stands where a language file should go) --------------------------
kit=$(copy_kit "$E2E_TMP/kit1")
mkdir "$kit/Celdo/celdo_hjaelp.txt"
folder_state "$kit" >"$E2E_TMP/kit1-before"
quiet 1 "$kit" --install "$kit/Celdo"
expect_out "$(kit_text "$kit" updatemodemessageerrorupdating)"
diff <(folder_state "$kit") "$E2E_TMP/kit1-before" >/dev/null || e2e_fail "a failed run left files changed"
grep -q "^outcome: failed, undone$" "$RUN_LOG" || e2e_fail "the log does not record the failed run"
expect_err_has "celdo_hjaelp.txt: recognise: $kit/Celdo/celdo_hjaelp.txt: a folder is in the way"
echo "1: a failed copy is undone"

# ---- 1: another run holds the folder -----------------------------------------------------------------
kit=$(copy_kit "$E2E_TMP/kit1b")
folder_state "$kit" >"$E2E_TMP/kit1b-before"
flock "$kit/Celdo" sleep 10 &
holder=$!
sleep 0.3
quiet 1 "$kit" --install "$kit/Celdo"
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
expect_out "$(kit_text "$kit" updatemodemessageerrorupdating)"
expect_err_has "another run is in progress in this folder"
diff <(folder_state "$kit") "$E2E_TMP/kit1b-before" >/dev/null || e2e_fail "a run that met another changed files"
echo "1: a folder that another run holds is left alone"

# ---- 4: an unfinished run in the folder that cannot be rolled back -------------------------------------
kit=$(copy_kit "$E2E_TMP/kit4")
# A record whose old celdo.lan (by its identity) is nowhere in the folder.
printf 'orvalet run record 1\nfile celdo.lan celdo.la~ .celdo.lan.orvalet-t 1/1/1\nend\n' \
  >"$kit/Celdo/.orvalet-run"
folder_state "$kit" >"$E2E_TMP/kit4-before"
quiet 4 "$kit" --install "$kit/Celdo"
expect_out "$(kit_text "$kit" updatemodemessageerrorupdating)"
expect_err_has "celdo.lan: undo: the old file is under none of its backup names"
diff <(folder_state "$kit") "$E2E_TMP/kit4-before" >/dev/null || e2e_fail "files changed although the rollback could not be done"
echo "4: an unfinished run that cannot be rolled back keeps its record and names the file"

# ---- 2: refused: no suite program, and the program's own folder (also by a relative name) ------------
kit=$(copy_kit "$E2E_TMP/kit2")
mkdir "$kit/empty"
quiet 2 "$kit" --install "$kit/empty"
expect_out "$(kit_text "$kit" updatemodemessagenovalidexefound)"
cp "$kit/Celdo/celdo.exe" "$kit/celdo.exe"
folder_state "$kit" >"$E2E_TMP/kit2-before"
quiet 2 "$kit" --install "$kit"
cd "$kit/Celdo"
quiet 2 "$kit" --install ..
cd - >/dev/null
expect_out "$(kit_text "$kit" updatemodemessagenovalidexefound)"
diff <(folder_state "$kit") "$E2E_TMP/kit2-before" >/dev/null || e2e_fail "a refused run changed files"
echo "2: a folder without a suite program and the program's own folder are refused"

# ---- 3: settings that fail the check; --check ----------------------------------------------------------
kit=$(copy_kit "$E2E_TMP/kit3")
quiet 0 "$kit" --check
[[ $OUT == *"pass the check"* ]] || e2e_fail "--check on the kit says: $OUT"
sed -i 's/^FCount=.*/FCount=4/; s/^F2=.*/F2=..\/celdo.lan/' "$kit/orvalet.ini"
folder_state "$kit" >"$E2E_TMP/kit3-before"
quiet 3 "$kit" --install "$kit/Celdo"
expect_out "$(kit_text "$kit" updatemodemessageerrorupdatesettings)"
expect_err_has "F2 leads out of the program's folder: '../celdo.lan'"
expect_err_has "F4 is missing"
diff <(folder_state "$kit") "$E2E_TMP/kit3-before" >/dev/null || e2e_fail "settings that fail changed files"
quiet 3 "$kit" --check
[[ $OUT == *"F2 leads out of the program's folder"*"F4 is missing"* ]] || e2e_fail "--check printed: $OUT"
echo "3: settings that fail the check name every bad entry; --check prints them all"

# ---- 64: usage errors; --help and --version ------------------------------------------------------------
quiet 64 "$kit" --frobnicate
expect_err_has "'--frobnicate'"
quiet 64 "$kit" --install
expect_err_has "--install needs a FOLDER"
quiet 64 "$kit" --install "$kit/Celdo" extra
expect_err_has "'extra'"
quiet 0 "$kit" --help
[[ $OUT == Usage:* && $OUT == *"--install FOLDER"* && -z $ERR ]] || e2e_fail "--help printed: $OUT / $ERR"
quiet 0 "$kit" --version
[[ $OUT == "orvalet "* ]] || e2e_fail "--version printed: $OUT"
echo "64: usage errors name the argument; --help and --version print to standard output"

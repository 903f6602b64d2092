#!/bin/sh
# End-to-end checks of the qk binary: command line, headless screen, batch.
qk="$1"
case "$qk" in /*) ;; *) qk="$(pwd)/$qk" ;; esac
fail=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"; fail=1
  fi
}
out=$("$qk" --keys /dev/null --dump); rc=$?
check "keys dump exit status" 0 "$rc"
check "keys dump is 25 lines and ----" "26" "$(printf '%s\n' "$out" | wc -l | tr -d ' ')"
check "keys dump ends with ----" "----" "$(printf '%s\n' "$out" | tail -n 1)"
out=$("$qk" --heap 50000 --keys /dev/null); rc=$?
check "small heap message" "Not enough memory to run QK" "$out"
check "small heap exit status" 0 "$rc"
"$qk" --bogus >/dev/null 2>&1; check "bad option exit status" 2 "$?"
"$qk" --heap >/dev/null 2>&1; check "missing heap bytes exit status" 2 "$?"
"$qk" --help >/dev/null; check "help exit status" 0 "$?"
out=$("$qk" -e '' -e '   // only a comment'); rc=$?
check "empty entries print nothing" "" "$out"
# Batch never waits for a key and never ends early with status 0: a work
# file that cannot be loaded is reported and the entries still run; a halt
# at start-up fails the run.
dir=$(mktemp -d)
out=$(echo 1+1 | "$qk" --batch - "$dir" 2>"$dir/err"); rc=$?
check "unloadable work file: entries still run" "2" "$out"
check "unloadable work file: message" "Error in reading file" "$(cat "$dir/err")"
check "unloadable work file: exit status" 1 "$rc"
out=$("$qk" --heap 85000 -e 1 2>&1 >/dev/null); rc=$?
check "halt in batch: message on standard error" "Not enough memory to save screen--must halt" "$out"
check "halt in batch: exit status" 1 "$rc"
out=$("$qk" -e 'DISPLAY(&10^60)' -e 2 | tail -n 1)
check "DISPLAY does not end the run" 2 "$out"
# A FIFO or a device as work file is refused at once (a FIFO hung the
# start-up, /dev/zero read until memory was gone).
mkfifo "$dir/fifo"
out=$(timeout 10 "$qk" "$dir/fifo" -e 1 2>&1); rc=$?
check "FIFO work file: refused" "Error in reading file
1" "$out"
check "FIFO work file: exit status" 1 "$rc"
out=$(timeout 10 "$qk" /dev/zero -e 1 2>&1); rc=$?
check "device work file: exit status" 1 "$rc"
# A work file holding a character the code page lacks loads; the line is
# kept, and the load says where the character is.
printf "x = 'a€b'\n" > "$dir/euro.qk"
out=$("$qk" "$dir/euro.qk" -e 1 2>&1)
check "kept character reported" "Line 1, position 7: U+20AC cannot be shown, kept as <U+20AC>
1" "$out"
# A routine's v = (v, 0) takes v's value into the new list; a copy of v made
# in between keeps its own.
printf 'x = 1\n\fSubroutine window\nPROCEDURE NEST(n)\nv = z\nFOR i = 1 TO n\n  v = (v, 0)\nEND\nEND\n' > "$dir/nest.qk"
out=$("$qk" "$dir/nest.qk" -e 'NEST(3)' -e v -e 'w = v' -e 'NEST(2)' -e w -e v 2>&1)
check "a list grows around its own value" "Subroutine Procedure executed
(((Z,0),0),0)
(((Z,0),0),0)
Subroutine Procedure executed
(((Z,0),0),0)
((Z,0),0)" "$out"
# y = SIN(y) in a routine builds each formula over the one before; a copy of
# y made in between keeps its own, and an unknown that gains a value is read.
printf 'x = 1\n\fSubroutine window\nPROCEDURE DEEPSIN(n)\ny = x1\nFOR i = 1 TO n\n  y = SIN(y)\nEND\nEND\n' > "$dir/deepsin.qk"
out=$("$qk" "$dir/deepsin.qk" -e 'DEEPSIN(3)' -e y -e 'w = y' -e 'DEEPSIN(2)' -e w -e y -e 'x1 = 0' -e y 2>&1)
check "a formula grows around its own value" "Subroutine Procedure executed
SIN(SIN(SIN(X1)))
SIN(SIN(SIN(X1)))
Subroutine Procedure executed
SIN(SIN(SIN(X1)))
SIN(SIN(X1))
0
0" "$out"
rm -rf "$dir"

# Files of the settings, echo and help, each in a fresh directory.
work=$(mktemp -d)
here=$(pwd)
cd "$work" || exit 1
printf 'PRECISION(3)<Enter><dump>DEGREE<Enter><dump><C-F8><Enter>' > settings.keys
"$qk" --keys settings.keys >/dev/null
check "Ctrl-F8 writes QK.CFG" "precision = 3" "$(grep '^precision' QK.CFG)"
check "settings kept over a restart" "3.142 1" "$("$qk" -e PI -e 'SIN(90)' | tr '\n' ' ' | sed 's/ $//')"
printf 'precision = 4\nbogus line\nfoo = 1\n' > QK.CFG
out=$("$qk" -e PI 2>&1)
check "bad QK.CFG lines reported once and skipped" \
  "QK.CFG line 2: no \"key = value\" (skipped) and 1 more
3.1416" "$out"
rm QK.CFG
printf '<F2><Enter>2*PI<Enter><dump>X=(1,2)<Enter><dump>ABC+1<Enter><dump>{1,2;3,4}<Enter><dump> <dump><F2><Enter>3<Enter><dump>' > echo.keys
"$qk" --keys echo.keys >/dev/null
check "echo header" "1" "$(head -n 1 DOCUMENT.QK | grep -c '^---- QK document, echo started [0-9-]* [0-9:]* ----$')"
check "echo lines" "2*PI
  6.283185
X=(1,2)
  (1,2)
ABC+1
  1+ABC
{1,2;3,4}
  1  2
  3  4
   Matrix(2,2)" "$(tail -n +2 DOCUMENT.QK)"
# An echo that the disk does not take says so once and goes off: on a full
# disk the header is refused, past a file size limit a later line is.
mkdir echofull && ln -s /dev/full echofull/DOCUMENT.QK
printf '<F2><dump>' > echofull/e.keys
check "echo on a full disk" "1" "$(cd echofull && "$qk" --keys e.keys | grep -c 'Error in writing file ')"
mkdir echolimit && a=$(printf 'a%.0s' $(seq 500))
printf "<F2><dump><Enter>'%s'<Enter><dump>'%s'<Enter><dump>'%s'<Enter><dump>1<Enter><dump>" "$a" "$a" "$a" > echolimit/e.keys
out=$(cd echolimit && trap '' XFSZ && ulimit -f 1 && "$qk" --keys e.keys)
check "echo past a size limit: said once" "1" "$(printf '%s\n' "$out" | grep -c 'Error in writing file DOCUMENT.QK: the echo is off')"
check "echo past a size limit: what was written stays" "---- QK document" "$(head -c 16 echolimit/DOCUMENT.QK)"
cp "$qk" ./qk-alone
printf '<F1><dump><Enter>' > help.keys
check "help file missing" "1" "$(./qk-alone --keys help.keys | grep -c 'The Help File is not available on this system')"
check "help file beside the program" "1" "$("$qk" --keys help.keys | grep -c 'QK Help: Index of help topics')"
# A damaged help file says what is wrong with it on a second line.
printf 'no help here\n' > QK4.HLP
check "help file damaged" "║  ║ QK4.HLP is damaged: line 1: text before the first topic               ║   ║" \
  "$(./qk-alone --keys help.keys | grep -A1 'The Help File is not available on this system' | tail -n 1)"
cd "$here" && rm -rf "$work"
# Standard output that does not take the text fails the run with a message:
# a full disk, a closed output, a reader that has gone (SIGPIPE ignored, so
# only the failed write can tell; the last entry would write end.qk).
work=$(mktemp -d)
"$qk" -e 2+2 >/dev/full 2>"$work/err"; rc=$?
check "full standard output: exit status" 1 "$rc"
check "full standard output: message" "qk: error writing standard output: No space left on device" "$(cat "$work/err")"
"$qk" -e 2+2 >&- 2>/dev/null; check "closed standard output: exit status" 1 "$?"
"$qk" --version >/dev/full 2>/dev/null; check "version to a full disk: exit status" 1 "$?"
(cd "$work" && { seq 100000 | sed 's/^/1+/'; echo "SAVE('end.qk', 1)"; } >lines.txt)
rc=$(cd "$work" && trap '' PIPE && { "$qk" --batch lines.txt 2>err; echo $? >rc; } | head -n 1 >/dev/null; cat rc)
check "reader gone: exit status" 1 "$rc"
check "reader gone: the run stops" "no" "$([ -e "$work/end.qk" ] && echo yes || echo no)"
check "reader gone: message" "qk: error writing standard output: Broken pipe" "$(cat "$work/err")"
rm -rf "$work"
# A printer command named by the QK.CFG of the folder qk starts in runs only
# once this user allowed it: batch refuses it by name; the question shows it
# and Y keeps the allowance in the user's own configuration folder.
work=$(mktemp -d)
(cd "$work" && printf 'printer.command = tee printed.txt\n' > QK.CFG
 XDG_CONFIG_HOME="$work/cfg" "$qk" -e 'PRINT(1)' >out 2>err; echo $? >rc
 printf 'PRINT(2)<Enter><dump>y<dump>' > p.keys
 XDG_CONFIG_HOME="$work/cfg" "$qk" --keys p.keys >screens
 XDG_CONFIG_HOME="$work/cfg" "$qk" -e 'PRINT(3)' >out3 2>&1)
check "unallowed printer command: batch names it" "The printer command tee printed.txt is not allowed: allow it at PRINT's question or with Ctrl-F8 in QK" "$(cat "$work/err")"
check "unallowed printer command: exit status" 1 "$(cat "$work/rc")"
check "unallowed printer command: the question shows it" "1" "$(grep -c '║ tee printed.txt  *║' "$work/screens")"
check "allowed printer command: kept in the user's folder" "tee printed.txt" "$(tail -n 1 "$work/cfg/qk/printer-commands")"
check "allowed printer command: runs in batch" "Value printed 3" "$(cat "$work/out3" "$work/printed.txt" | tr '\n' ' ' | sed 's/ $//')"
rm -rf "$work"
# ESC typed ahead stops each long workload at once (uninterrupted, each runs for minutes).
work="$(dirname "$0")/golden/GOLDEN.QK"
for entry in 'LOOP(100000000)' 'FIB(40)' 'SUM(1/i^2, i, 1, 100000000)'; do
  keys=$(mktemp)
  printf '<C-PgDn><Enter>%s<Enter><Esc>' "$entry" >"$keys"
  start=$(date +%s%N)
  out=$("$qk" "$work" --keys "$keys" --dump)
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  rm -f "$keys"
  case "$out" in
  *"Computing interrupted--press any key to continue"*) ;;
  *) echo "FAIL: ESC did not interrupt $entry"; fail=1 ;;
  esac
  [ "$took" -lt 2000 ] || { echo "FAIL: ESC took $took ms to stop $entry"; fail=1; }
done
# Results, screens and trace of a fixed set of entries and routines stay as recorded.
"$(dirname "$0")/golden/check.sh" "$qk" || fail=1
exit $fail

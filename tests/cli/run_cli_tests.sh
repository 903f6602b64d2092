#!/bin/sh
# End-to-end checks of the qk binary: command line, headless screen, batch.
qk="$1"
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
rm -rf "$dir"
exit $fail

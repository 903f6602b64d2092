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
exit $fail

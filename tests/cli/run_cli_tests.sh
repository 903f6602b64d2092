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

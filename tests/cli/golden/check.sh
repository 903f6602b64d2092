#!/bin/sh
# Results, screens and the evaluation trace of a fixed set of entries and
# routines, compared byte for byte with what they were when recorded.
#   check.sh QK           compare (exit 1 on a difference)
#   check.sh QK --record  write the expected files anew
qk="$1"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
"$qk" "$here/GOLDEN.QK" --batch "$here/entries.txt" >batch.out 2>&1
echo "exit status $?" >>batch.out
"$qk" "$here/GOLDEN.QK" --keys "$here/trace.keys" --trace trace.prn >keys.out 2>&1
echo "exit status $?" >>keys.out
if [ "$2" = "--record" ]; then
  cp batch.out "$here/batch.expected"
  cp keys.out "$here/keys.expected"
  cp trace.prn "$here/trace.expected"
  exit 0
fi
fail=0
for f in batch keys; do
  cmp -s "$f.out" "$here/$f.expected" || { echo "FAIL: $f output differs"; diff "$here/$f.expected" "$f.out" | head -20; fail=1; }
done
cmp -s trace.prn "$here/trace.expected" || { echo "FAIL: trace differs"; diff "$here/trace.expected" trace.prn | head -20; fail=1; }
exit $fail

#!/bin/sh
# The brief fuzz run of `make test`: a few seconds of each harness against
# the sanitizer build, with fixed seeds; any failure fails the run. The
# libFuzzer target is built (clang) and run only where clang and libFuzzer
# are present; otherwise that part is skipped with a note.
# Usage: fuzz/run_brief.sh SANITIZED_QK FUZZ_BUILD_DIR
set -u
qk="$1"
fuzzbuild="$2"
here=$(cd "$(dirname "$0")" && pwd)
fail=0
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
if command -v python3 >/dev/null 2>&1; then
  python3 "$here/fuzz_keys.py" "$qk" --count 20 --keys 500 --seed 12 --out "$fuzzbuild/keys-failures" || fail=1
  python3 "$here/fuzz_routines.py" "$qk" --count 30 --seed 12 --out "$fuzzbuild/routine-failures" || fail=1
else
  echo "fuzz: python3 missing, key-script and routine fuzzers skipped"
fi
# libFuzzer: clang must link a target with -fsanitize=fuzzer.
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' > "$probe/p.cpp"
if command -v clang++ >/dev/null 2>&1 && clang++ -fsanitize=fuzzer "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  if [ ! -f "$fuzzbuild/build.ninja" ]; then
    cmake -S "$here/.." -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ -DQK_FUZZ=ON >/dev/null || fail=1
  fi
  if cmake --build "$fuzzbuild" --target qk_fuzz_batch -j 8 >/dev/null; then
    found="$fuzzbuild/found"
    mkdir -p "$found"
    # New inputs go to the build's folder; fuzz/corpus is only read.
    "$fuzzbuild/qk_fuzz_batch" -seed=1 -max_total_time=5 -max_len=512 -timeout=10 \
      -print_final_stats=1 -artifact_prefix="$fuzzbuild/" "$found" "$here/corpus" \
      > "$fuzzbuild/last-run.log" 2>&1
    status=$?
    if [ $status -ne 0 ]; then
      echo "fuzz: qk_fuzz_batch failed (status $status); see $fuzzbuild/last-run.log"
      tail -40 "$fuzzbuild/last-run.log"
      fail=1
    else
      echo "fuzz: qk_fuzz_batch $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$fuzzbuild/last-run.log" | grep -o '[0-9]*$') runs, no failure"
    fi
  else
    echo "fuzz: qk_fuzz_batch did not build"; fail=1
  fi
else
  echo "fuzz: clang with libFuzzer missing, libFuzzer target skipped"
fi
rm -rf "$probe"
exit $fail

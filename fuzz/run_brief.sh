#!/bin/sh
# The brief fuzz run of `make test`: a few seconds of each harness against
# the sanitizer build, with fixed seeds; any failure fails the run. The
# libFuzzer targets are built (clang) and run only where clang and libFuzzer
# are present; otherwise that part is skipped with a note.
# Usage: fuzz/run_brief.sh SANITIZED_QK FUZZ_BUILD_DIR
set -u
qk="$1"
# Absolute: the file targets work in a folder of their own.
mkdir -p "$2"
fuzzbuild=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
fail=0
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
if command -v python3 >/dev/null 2>&1; then
  python3 "$here/fuzz_keys.py" "$qk" --count 20 --keys 500 --seed 12 --out "$fuzzbuild/keys-failures" || fail=1
  python3 "$here/fuzz_routines.py" "$qk" --count 30 --seed 12 --out "$fuzzbuild/routine-failures" || fail=1
  python3 "$here/fuzz_graph_keys.py" "$qk" --count 15 --seed 12 --out "$fuzzbuild/graph-key-failures" || fail=1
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
  # Each target (its corpus folder's name), the longest input it is given
  # and its seconds.
  targets="batch:512:5 load:4096:3 graph:16384:3 config:4096:3 help:40000:3 work:8192:3 differ:64:3"
  names=""
  for t in $targets; do names="$names qk_fuzz_${t%%:*}"; done
  if cmake --build "$fuzzbuild" --target $names -j 4 >/dev/null; then
    for t in $targets; do
      name=${t%%:*}
      rest=${t#*:}
      maxlen=${rest%%:*}
      seconds=${rest#*:}
      found="$fuzzbuild/found-$name"
      log="$fuzzbuild/last-run-$name.log"
      mkdir -p "$found"
      # New inputs go to the build's folder; fuzz/corpus is only read.
      "$fuzzbuild/qk_fuzz_$name" -seed=1 -max_total_time=$seconds -max_len=$maxlen -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$fuzzbuild/$name-" "$found" "$here/corpus/$name" \
        > "$log" 2>&1
      status=$?
      if [ $status -ne 0 ]; then
        echo "fuzz: qk_fuzz_$name failed (status $status); see $log"
        tail -40 "$log"
        fail=1
      else
        echo "fuzz: qk_fuzz_$name $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs, no failure"
      fi
    done
  else
    echo "fuzz: the libFuzzer targets did not build"; fail=1
  fi
else
  echo "fuzz: clang with libFuzzer missing, libFuzzer targets skipped"
fi
rm -rf "$probe"
exit $fail

#!/bin/sh
# The tree is laid out as its .clang-format says: every C++ file of src/,
# tests/, bench/, fuzz/ and tools/. Skipped (status 0) where clang-format is
# missing; a different major version may lay some lines out otherwise, so
# the check names the version it ran.
top=$(cd "$(dirname "$0")/.." && pwd)
command -v clang-format >/dev/null 2>&1 || { echo "format check skipped: no clang-format"; exit 0; }
cd "$top" || exit 1
bad=0
for f in $(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'tools/*.cpp' 2>/dev/null); do
  if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
    echo "not as .clang-format lays it out: $f"
    bad=1
  fi
done
[ $bad = 0 ] && echo "format check passed ($(clang-format --version))"
exit $bad

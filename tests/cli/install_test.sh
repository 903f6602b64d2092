#!/bin/sh
# `make install` puts a stripped program, its help file and its manual page
# under PREFIX: the build's binary carries its debug information (tens of
# megabytes), which an installed program has no use for. The build is taken
# as it stands (-o build): the test must not rebuild what other tests run.
src=$1
build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
make -s -C "$src" -o build install BUILD="$build" PREFIX="$prefix" >"$prefix/log" 2>&1 || { cat "$prefix/log"; echo "FAIL: make install"; exit 1; }
for f in bin/qk share/qk/QK4.HLP share/man/man1/qk.1; do
  [ -s "$prefix/$f" ] || { echo "FAIL: make install left no $f"; exit 1; }
done
if readelf -S "$prefix/bin/qk" | grep -q '\.debug_info'; then
  echo "FAIL: the installed qk keeps its debug information"; exit 1
fi
"$prefix/bin/qk" -e '2+2' | grep -qx 4 || { echo "FAIL: the installed qk does not run"; exit 1; }
echo "install test passed"

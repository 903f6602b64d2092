#!/bin/sh
# Exporting a graph, qk beside gnuplot doing the same in the same run: a
# curve (SIN over -10..10, 640 x 480) and a 60 x 60 surface (SIN(x)*COS(y),
# hidden lines), each to PNG, SVG and PDF. Whole processes, start-up
# included, timed by farm-bench in turns (qk, gnuplot, qk, ...); the ratio is
# qk's over gnuplot's, pair by pair. Usage: bench/export_vs_gnuplot.sh [QK] [RUNS]
qk=$(realpath "${1:-build/qk}")
runs=${2:-15}
gnuplot=/usr/bin/gnuplot
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

curve_qk='GRAPH(SIN(x), x)'
surface_qk='GRAPH3D(SIN(x)*COS(y), x = -3 TO 3 STEP 60, y = -3 TO 3 STEP 60)'
curve_gp='plot [-10:10][-10:10] sin(x) notitle'
surface_gp='set isosamples 61,61; set samples 61,61; set hidden3d; splot [-3:3][-3:3] sin(x)*cos(y) notitle'

terminal() {  # format -> gnuplot's terminal of the same size (PDF in inches: 640 x 480 pt)
  case $1 in
  png) echo "pngcairo size 640,480" ;;
  svg) echo "svg size 640,480" ;;
  pdf) echo "pdfcairo size 8.889in,6.667in" ;;
  esac
}

for shape in curve surface; do
  eval "entry=\$${shape}_qk; plot=\$${shape}_gp"
  for format in png svg pdf; do
    echo "== $shape to $format"
    farm-bench -n "$runs" --warmup 2 --pin 2 \
      --vs "$gnuplot -e \"set terminal $(terminal $format); set output 'g.$format'; $plot\"" \
      -- "$qk" -e "$entry" --png-size 640x480 "--$format" "q.$format" |
      grep -E 'wall s|A/B (cpu|wall)'
  done
done

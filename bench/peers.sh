#!/usr/bin/env bash
# Times the whole program against ImageMagick doing the same job (white canvas
# of twice the size, the image copied at +50+50, written as 8-bit RGBA PNG),
# on a large generated input. Prints the median wall time and peak memory of
# each over several runs. Usage: bench/peers.sh [runs] [width] [height]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
width=${2:-3000}
height=${3:-2000}

scripts/install-missing imagemagick
[ -x build/default/vellir-compose ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$(pwd)/build/default/vellir-compose
cd "$work"
convert -seed 7 -size "${width}x${height}" plasma:fractal -channel A -fx '(i/w+j/h)/2' +channel PNG32:blinded.png

# median of the wall seconds and, on its own, median of the peak KiB over the
# runs: the run of median time need not be the run of median memory
median() {
  sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'
}
measure() {
  for _ in $(seq "$runs"); do
    /usr/bin/time -f '%e %M' -o time.txt "$@" >/dev/null
    cat time.txt
  done >runs.txt
  local wall memory
  wall=$(cut -d' ' -f1 runs.txt | median)
  memory=$(cut -d' ' -f2 runs.txt | median)
  awk -v wall="$wall" -v memory="$memory" 'BEGIN { printf "%8.3f s %8.1f MiB\n", wall, memory / 1024 }'
}

printf '%-14s' vellir-compose; measure "$program"
printf '%-14s' ImageMagick
measure convert -size "$((2 * width))x$((2 * height))" xc:white blinded.png -geometry +50+50 -compose Copy -composite PNG32:im.png

#!/usr/bin/env bash
# Times the reader on files of several formats, Adam7-interlaced and not, and
# measures its peak memory: each loadFormat benchmark of vellir-bench runs
# alone in a process of its own, pinned to one core, several times; prints the
# median CPU time of one load and, on its own, the median peak memory of the
# process. Usage: bench/loads.sh [runs] [core] [bench program]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
core=${2:-0}
bench=$(realpath "${3:-build/default/bench/vellir-bench}")
[ -x "$bench" ] || { echo "no $bench: build the default preset first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() {
  sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'
}

"$bench" --benchmark_list_tests --benchmark_filter='^loadFormat/' >names.txt
printf '%-28s %10s %10s\n' benchmark 'CPU ms' 'peak MiB'
while read -r name; do
  for _ in $(seq "$runs"); do
    taskset -c "$core" /usr/bin/time -f '%M' -o memory.txt \
      "$bench" --benchmark_filter="^${name}\$" --benchmark_format=csv 2>/dev/null >result.csv
    # name,iterations,real_time,cpu_time,time_unit,...
    time=$(grep "^\"$name\"" result.csv | cut -d, -f4)
    echo "$time $(cat memory.txt)"
  done >runs.txt
  time=$(cut -d' ' -f1 runs.txt | median)
  memory=$(cut -d' ' -f2 runs.txt | median)
  awk -v name="$name" -v time="$time" -v memory="$memory" \
    'BEGIN { printf "%-28s %10.2f %10.1f\n", name, time, memory / 1024 }'
done <names.txt

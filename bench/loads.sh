#!/usr/bin/env bash
# Times the reader on files of several formats, Adam7-interlaced and not, and
# measures its peak memory: each loadFormat benchmark of vellir-bench runs
# alone in a process of its own, pinned to one core, several times; prints the
# median CPU time of one load and, on its own, the median peak memory of the
# process. Given several vellir-bench programs (say, one built before a change
# and one after), it runs them in turn, run by run, so that a busy machine
# weighs on each alike, and prints a pair of columns for each.
# Usage: bench/loads.sh [runs] [core] [vellir-bench...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
core=${2:-0}
shift $(($# < 2 ? $# : 2))
[ $# -gt 0 ] || set -- build/default/bench/vellir-bench
programs=()
for program in "$@"; do
  [ -x "$program" ] || { echo "no $program: build the default preset first" >&2; exit 1; }
  programs+=("$(realpath "$program")")
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() {
  sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'
}

for i in "${!programs[@]}"; do
  echo "program $((i + 1)): ${programs[$i]}"
done
printf '%-28s' benchmark
for i in "${!programs[@]}"; do
  printf ' %8s %8s' "ms $((i + 1))" "MiB $((i + 1))"
done
echo
"${programs[0]}" --benchmark_list_tests --benchmark_filter='^loadFormat/' >names.txt
while read -r name; do
  rm -f runs-*.txt
  for _ in $(seq "$runs"); do
    for i in "${!programs[@]}"; do
      taskset -c "$core" /usr/bin/time -f '%M' -o memory.txt \
        "${programs[$i]}" --benchmark_filter="^${name}\$" --benchmark_format=csv 2>/dev/null >result.csv
      # name,iterations,real_time,cpu_time,time_unit,...
      echo "$(grep "^\"$name\"" result.csv | cut -d, -f4) $(cat memory.txt)" >>"runs-$i.txt"
    done
  done
  printf '%-28s' "$name"
  for i in "${!programs[@]}"; do
    time=$(cut -d' ' -f1 "runs-$i.txt" | median)
    memory=$(cut -d' ' -f2 "runs-$i.txt" | median)
    awk -v time="$time" -v memory="$memory" 'BEGIN { printf " %8.2f %8.1f", time, memory / 1024 }'
  done
  echo
done <names.txt

#!/usr/bin/env bash
# Times the Windows programs under Wine against the Linux program doing the
# same work, on two generated photo-like inputs, 1689 × 1800 RGBA and
# 1080 × 1920 RGB. Each Windows program runs from its zip: the 32-bit one in
# a 32-bit Wine prefix and, once build/windows64 exists, the 64-bit one in a
# 64-bit prefix, with the 32-bit one there too as WoW64 runs it. Each prefix's
# Wine server is kept running throughout, so that no run starts one. A
# program's start, a run in a folder without blinded.png, which stops at its
# one-line report, is taken off its runs; the ratio of what is left to the
# Linux program's is printed with the median wall times, runs taken in turn.
# Every output must be the Linux program's to the byte.
# Usage: bench/windows.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}

# zip_in FOLDER BITS: the newest zip of the Windows program in the build folder.
zip_in() {
  local found
  found=$(find "$1" -maxdepth 1 -name "vellir-compose-*-win$2.zip" -printf '%T@ %p\n' | sort -n | tail -n 1 | cut -d' ' -f2-)
  [[ -n $found ]] || { echo "no $2-bit zip in $1: run scripts/windows first" >&2; exit 1; }
  echo "$found"
}

zips=("$(zip_in build/windows 32)")
[[ -d build/windows64 ]] && zips+=("$(zip_in build/windows64 64)")
command -v wine >/dev/null || { echo "no Wine: run scripts/windows first" >&2; exit 1; }
scripts/install-missing imagemagick
[ -x build/default/vellir-compose ] || { cmake --preset default >/dev/null && cmake --build --preset default -j "$(nproc)"; }

work=$(mktemp -d)
prefixes=()
stop() {
  for prefix in "${prefixes[@]}"; do
    WINEPREFIX=$prefix wineserver -k || true
  done
  rm -rf "$work"
}
trap stop EXIT
export WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=

# prefix ARCH: a new Wine prefix of that architecture (win32, win64), booted,
# its server kept up until the end.
prefix() {
  local prefix=$work/prefix-$1
  prefixes+=("$prefix")
  mkdir "$prefix"
  WINEPREFIX=$prefix WINEARCH=$1 wineserver --persistent </dev/null >/dev/null 2>&1
  WINEPREFIX=$prefix WINEARCH=$1 wine wineboot </dev/null >/dev/null 2>&1
}

# Each program: its name, its executable and the Wine prefix it runs in, none for Linux.
names=(Linux)
programs=("$(pwd)/build/default/vellir-compose")
program_prefixes=("")
add_windows() {
  local name=$1 zip=$2 arch=$3
  python3 -m zipfile -e "$zip" "$work/$name"
  names+=("$name")
  programs+=("$work/$name/vellir-compose.exe")
  program_prefixes+=("$work/prefix-$arch")
}
prefix win32
add_windows win32 "${zips[0]}" win32
if ((${#zips[@]} > 1)); then
  prefix win64
  add_windows win32-wow64 "${zips[0]}" win64
  add_windows win64 "${zips[1]}" win64
fi

# A photo-like picture: smooth fractal colour under a little noise, as a
# camera gives, and for RGBA an alpha that falls from opaque to 40 %.
photo() {
  local folder=$work/$1 size=$2 format=$3 alpha=()
  mkdir -p "$folder"
  [[ $format == PNG32 ]] && alpha=(\( -size "$size" gradient:white-gray40 \) -compose CopyOpacity -composite)
  convert -seed 7 -size "$size" plasma:fractal -blur 0x2 -attenuate 0.1 +noise Gaussian "${alpha[@]}" \
    -define png:exclude-chunk=date,time "$format:$folder/blinded.png"
}
photo rgba 1689x1800 PNG32
photo rgb 1080x1920 PNG24
mkdir "$work/start"

# run PROGRAM FOLDER STATUS: the wall milliseconds of one run of the
# program (its index) in FOLDER, which must end with STATUS.
run() {
  local program=${programs[$1]} prefix=${program_prefixes[$1]} start=$EPOCHREALTIME status=0
  if [[ -z $prefix ]]; then
    (cd "$2" && "$program" >/dev/null) || status=$?
  else
    (cd "$2" && WINEPREFIX=$prefix wine "$program" >/dev/null) || status=$?
  fi
  local end=$EPOCHREALTIME
  ((status == $3)) || { echo "${names[$1]} in $2 ended with status $status" >&2; exit 1; }
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.1f\n", (end - start) * 1000 }'
}

median() {
  sort -n | awk '{ value[NR] = $1 } END { print value[int((NR + 1) / 2)] }'
}

echo "$runs runs each; $(wine --version)"
printf '%-6s %-12s %9s %9s %9s %8s\n' input program 'run ms' 'start ms' 'net ms' '× Linux'
for input in rgba rgb; do
  folder=$work/$input
  for i in "${!names[@]}"; do
    run "$i" "$folder" 0 >/dev/null
    if ((i == 0)); then
      cp "$folder/blah.png" "$work/expected.png"
    elif ! cmp -s "$folder/blah.png" "$work/expected.png"; then
      echo "${names[$i]}'s blah.png for $input is not the Linux program's" >&2
      exit 1
    fi
  done
  for _ in $(seq "$runs"); do
    for i in "${!names[@]}"; do
      run "$i" "$folder" 0 >>"$work/runs-$i"
      run "$i" "$work/start" 1 >>"$work/starts-$i"
    done
  done
  linux=
  for i in "${!names[@]}"; do
    whole=$(median <"$work/runs-$i")
    start=$(median <"$work/starts-$i")
    net=$(awk -v whole="$whole" -v start="$start" 'BEGIN { print whole - start }')
    linux=${linux:-$net}
    awk -v input="$input" -v name="${names[$i]}" -v whole="$whole" -v start="$start" -v net="$net" -v linux="$linux" \
      'BEGIN { printf "%-6s %-12s %9.1f %9.1f %9.1f %8.3f\n", input, name, whole, start, net, net / linux }'
  done
  rm -f "$work"/runs-* "$work"/starts-*
done

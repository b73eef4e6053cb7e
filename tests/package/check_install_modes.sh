#!/bin/sh
# check_install_modes.sh <build folder>: installs the build under the umasks
# 000 and 077, each into a scratch folder, and fails naming each folder of
# the install that is not 0755 and each file that is neither 0644 nor 0755:
# a package made of the install holds these modes, whatever the umask of
# whoever built it.
set -eu
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
wrong=0
for mask in 000 077; do
  (umask "$mask" && cmake --install "$build" --prefix "$scratch/$mask/usr" >/dev/null)
  found=$(cd "$scratch/$mask" &&
    find usr \( -type d ! -perm 755 -o -type f ! -perm 644 ! -perm 755 \) -printf '  %M %p\n')
  if [ -n "$found" ]; then
    printf 'under umask %s, installed with other modes:\n%s\n' "$mask" "$found" >&2
    wrong=1
  fi
done
exit "$wrong"

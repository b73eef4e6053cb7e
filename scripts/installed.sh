# shellcheck shell=bash
# Sourced by the scripts that ask dpkg whether a package is installed.

# installed_status STATUS: whether dpkg's status of a package, one
# "want flag state" line per architecture of it that dpkg knows (dpkg-query's
# ${Status}), says that one of them is installed. Its files are then in
# place and configured, whatever is wanted of it next (a held package's
# "hold") and whether triggers still wait on it or for it
# ("triggers-pending", "triggers-awaited").
installed_status() {
  local state
  while read -r _ _ state; do
    case $state in
      installed | triggers-pending | triggers-awaited) return 0 ;;
    esac
  done <<<"$1"
  return 1
}

# installed PACKAGE: whether dpkg has PACKAGE installed.
installed() {
  installed_status "$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null)"
}

# shellcheck shell=bash
# Sourced by the scripts that build for Debian's other architectures. Each
# architecture is one toolchain file, cmake/debian-<arch>.cmake, named after
# its Debian name; the facts the scripts need are read from the lines that
# set them there.
toolchains=$(dirname "${BASH_SOURCE[0]}")/../cmake

# architectures: the Debian names of the architectures, one a line.
architectures() {
  local file
  for file in "$toolchains"/debian-*.cmake; do
    file=${file##*/debian-}
    echo "${file%.cmake}"
  done
}

# architecture_fact ARCH VARIABLE: what the toolchain file of ARCH sets
# VARIABLE to (VELLIR_CROSS_TARGET, the GNU triplet of its cross compiler;
# CMAKE_LIBRARY_ARCHITECTURE, its multiarch folder; VELLIR_CROSS_LOADER, the
# loader that runs its programs on this machine; CMAKE_SYSTEM_PROCESSOR,
# qemu-user's name for it), or nothing where it sets none.
architecture_fact() {
  sed -n "s/^set($2 \(.*\))\$/\1/p" "$toolchains/debian-$1.cmake"
}

#!/usr/bin/env bash
# Installs the Debian packages Codewash needs, when they are missing.
#   scripts/install-deps.sh build   what building the program needs
#   scripts/install-deps.sh test    that, plus what the tests, benchmarks and fuzzing need
# Runs apt-get as root; a non-root user needs sudo.
set -euo pipefail

packages=(cmake ninja-build g++ make)
if [ "${1:-build}" = test ]; then
  packages+=(clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
             libvterm-dev pkg-config bubblewrap util-linux)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq -o DPkg::Lock::Timeout=120 \
  "${missing[@]}"

#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and checks that what it installs works: the
# unpacked binary's work file for an example equals the one the build's binary writes, and
# the manual page and the bash completion are where man and bash look for them.
#   scripts/check-package.sh PACKAGE.deb BUILT_CODEWASH
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
package=$(realpath "$1")
built=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

dpkg-deb -x "$package" "$scratch/root"
for file in usr/bin/codewash usr/share/man/man1/codewash.1.gz \
  usr/share/bash-completion/completions/codewash usr/share/doc/codewash/copyright \
  usr/share/doc/codewash/changelog.Debian.gz usr/share/doc/codewash/examples/FILES.PCB; do
  [ -e "$scratch/root/$file" ] || { echo "The package lacks /$file" >&2; exit 1; }
done
dpkg-deb -f "$package" Depends | grep -q libc6 ||
  { echo "The package's Depends lacks libc6" >&2; exit 1; }

# FILES.PCB holds no clock code: both runs must write the very same bytes.
mkdir "$scratch/packaged" "$scratch/built"
for run in packaged built; do
  cp "$root/examples/FILES.PCB" "$scratch/$run/"
done
program=$scratch/root/usr/bin/codewash
[ "$("$program" --version </dev/null | head -1)" = "Codewash v1.0" ] ||
  { echo "The unpacked binary's --version is not \"Codewash v1.0\"" >&2; exit 1; }
(cd "$scratch/packaged" && "$program" 'FILES.PCB;RBLANK' </dev/null >/dev/null)
(cd "$scratch/built" && "$built" 'FILES.PCB;RBLANK' </dev/null >/dev/null)
cmp "$scratch/packaged/Strip.\$\$\$" "$scratch/built/Strip.\$\$\$"
[ -s "$scratch/packaged/Strip.\$\$\$" ] || { echo "The work file is empty" >&2; exit 1; }
echo "package: the unpacked binary writes what the build writes"

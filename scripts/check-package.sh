#!/usr/bin/env bash
# Unpacks the Debian package into a scratch root and checks that what it installs works: the
# unpacked binary's work file for an example equals the one the build's binary writes, and
# the manual page and the bash completion are where man and bash look for them. Given the
# library's packages too, it unpacks them beside it, checks that the symbols file names
# exactly what the library exports, and builds a C program against them with pkg-config
# that must write what the unpacked program writes. Given the Python module's package too, it
# imports the unpacked module, which must load the unpacked library and write the same.
#   scripts/check-package.sh PACKAGE.deb BUILT_CODEWASH [LIBRARY.deb DEV.deb [PYTHON.deb]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
package=$(realpath "$1")
built=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A failing run appends to the error log at the root: each run gets a root of its own.
# shellcheck source=scripts/confined.sh
source "$root/scripts/confined.sh"
mkdir "$scratch/roots"
confined_roots=$scratch/roots
confined_binds=(--bind "$scratch" "$scratch" --ro-bind "$built" "$built")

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
(cd "$scratch/packaged" && confined "$program" 'FILES.PCB;RBLANK' </dev/null >/dev/null)
(cd "$scratch/built" && confined "$built" 'FILES.PCB;RBLANK' </dev/null >/dev/null)
cmp "$scratch/packaged/Strip.\$\$\$" "$scratch/built/Strip.\$\$\$"
[ -s "$scratch/packaged/Strip.\$\$\$" ] || { echo "The work file is empty" >&2; exit 1; }
echo "package: the unpacked binary writes what the build writes"

[ $# -ge 4 ] || exit 0
for deb in "$3" "$4"; do dpkg-deb -x "$deb" "$scratch/root"; done
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=$scratch/root/usr/lib/$multiarch
# As a symbols file names them: name@version, the version node as itself.
exported=$(nm -D --defined-only "$libdir/libcodewash.so.0" |
  awk '{ n = $3; sub("@@", "@", n); if (n !~ /@/) n = n "@" n; print "", n }' | sort)
dpkg-deb -e "$3" "$scratch/control"
listed=$(sed -n 's/^\( [^ ]*\) .*/\1/p' "$scratch/control/symbols" | sort)
[ "$exported" = "$listed" ] ||
  { printf 'The symbols file and the library differ:\n%s\n--\n%s\n' "$listed" "$exported" >&2; exit 1; }
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror "$root/tests/api/strip_file.c" -o "$scratch/strip_file" \
  $(PKG_CONFIG_SYSROOT_DIR=$scratch/root PKG_CONFIG_LIBDIR=$libdir/pkgconfig \
    pkg-config --cflags --libs codewash)
mkdir "$scratch/library"
(cd "$scratch/packaged" && confined env -i "$program" -o - 'FILES.PCB;RBLANK' </dev/null >cli.out)
env -i LD_LIBRARY_PATH="$libdir" "$scratch/strip_file" -rblank "$scratch/packaged/FILES.PCB" \
  01-01-2000 00:00:00 >"$scratch/library/lib.out"
cmp "$scratch/packaged/cli.out" "$scratch/library/lib.out"
echo "package: a program built with pkg-config against the library writes what the program writes"

[ $# -ge 5 ] || exit 0
# The Python module's package: unpacked beside the library, Debian's python3 imports the module
# from where the package puts it, loads the unpacked library, and writes what the program does.
dpkg-deb -x "$5" "$scratch/root"
depends=$(dpkg-deb -f "$5" Depends)
for needed in python3 libcodewash0; do
  [[ $depends == *"$needed"* ]] || { echo "python3-codewash's Depends lacks $needed" >&2; exit 1; }
done
site=$scratch/root/usr/lib/python3/dist-packages
for file in "$site"/codewash/__init__.py "$site"/codewash/py.typed "$site"/codewash-*.dist-info/METADATA \
  "$scratch/root/usr/share/doc/python3-codewash/copyright"; do
  [ -e "$file" ] || { echo "python3-codewash lacks ${file#"$scratch/root"}" >&2; exit 1; }
done
env -i LD_LIBRARY_PATH="$libdir" PYTHONPATH="$site" /usr/bin/python3 -B -c '
import sys
import codewash
with open(sys.argv[1], "rb") as file:
    sys.stdout.buffer.write(codewash.strip(file.read(), rblank=True))
with open("/proc/self/maps") as maps:
    loaded = {line.split()[-1] for line in maps if "libcodewash" in line}
if not all(path.startswith(sys.argv[2] + "/") for path in loaded) or not loaded:
    sys.exit("the module loaded %s, not the unpacked library" % sorted(loaded))
' "$scratch/packaged/FILES.PCB" "$libdir" >"$scratch/library/python.out"
cmp "$scratch/packaged/cli.out" "$scratch/library/python.out"
echo "package: the Python module imported from the package writes what the program writes"

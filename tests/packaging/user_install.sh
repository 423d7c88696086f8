#!/usr/bin/env bash
# `cmake --install` into a prefix of the user's own installs the program, its manual, its
# documents and the library, and none of Debian's own files: lintian's overrides and the
# Debian changelogs belong to the packages alone.
#   tests/packaging/user_install.sh BUILD_DIR
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
failures=0
for wanted in bin/codewash share/man/man1/codewash.1.gz share/doc/codewash/README.md \
  share/bash-completion/completions/codewash; do
  [ -e "$prefix/$wanted" ] || { echo "not installed: $wanted"; failures=1; }
done
debian=$(cd "$prefix" && find . \( -path '*/lintian/*' -o -name 'changelog.Debian*' \) -print)
[ -z "$debian" ] || { echo "Debian's files installed: $debian"; failures=1; }
[ "$failures" -eq 0 ] && echo "a user's install: the program and its documents, no Debian files"
exit "$failures"

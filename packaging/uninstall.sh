#!/usr/bin/env bash
# Removes an installed hintro from a prefix: each file that the install of the build puts into
# a prefix, and the program's own folders once they are empty. Other files stay.
#
#   packaging/uninstall.sh BUILD-DIR PREFIX
set -euo pipefail

build=${1:?usage: uninstall.sh BUILD-DIR PREFIX}
prefix=${2:?usage: uninstall.sh BUILD-DIR PREFIX}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# What the install holds is learnt by installing into an empty folder.
env -u DESTDIR cmake --install "$build" --prefix "$stage" >/dev/null
cd "$stage"
find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort | while IFS= read -r file; do
    if [[ -e $prefix/$file || -L $prefix/$file ]]; then
        rm -f -- "$prefix/$file"
        echo "removed $prefix/$file"
    fi
done
find . -depth -type d -name hintro -printf '%P\n' | while IFS= read -r folder; do
    rmdir --ignore-fail-on-non-empty -- "$prefix/$folder" 2>/dev/null || true
done

#!/usr/bin/env bash
# Removes an installed hintro from a prefix: each file that the install of the build puts into
# a prefix, then the folders that make install noted it made, deepest first, where they are
# empty then. Other files and folders stay, and so does a folder that was there before.
#
#   packaging/uninstall.sh BUILD-DIR PREFIX
set -euo pipefail

build=${1:?usage: uninstall.sh BUILD-DIR PREFIX}
prefix=${2:?usage: uninstall.sh BUILD-DIR PREFIX}
record=libexec/hintro/folders-made
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# What the install holds is learnt by installing into an empty folder.
env -u DESTDIR cmake --install "$build" --prefix "$stage" >/dev/null
made=()
if [[ -f $prefix/$record ]]; then
    mapfile -t made <"$prefix/$record"
    rm -f -- "$prefix/$record"
else
    # An install that noted nothing: the program's own folders alone.
    mapfile -t made < <(cd "$stage" && find . -type d -name hintro -printf '%P\n')
fi
cd "$stage"
find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort | while IFS= read -r file; do
    if [[ -e $prefix/$file || -L $prefix/$file ]]; then
        rm -f -- "$prefix/$file"
        echo "removed $prefix/$file"
    fi
done
printf '%s\n' "${made[@]}" | sed '/^$/d' | LC_ALL=C sort -r | while IFS= read -r folder; do
    [[ -d $prefix/$folder && ! -L $prefix/$folder ]] || continue
    rmdir -- "$prefix/$folder" 2>/dev/null && echo "removed $prefix/$folder/" || true
done

#!/usr/bin/env bash
# Installs the build into a prefix, as cmake --install does, and notes in the prefix which of
# the install's folders it made, so that make uninstall takes away those and no folder that was
# there before. A staged install (DESTDIR set) notes nothing: what it stages is a package's.
#
#   [DESTDIR=STAGE] packaging/install.sh BUILD-DIR PREFIX
set -euo pipefail

build=${1:?usage: install.sh BUILD-DIR PREFIX}
prefix=${2:?usage: install.sh BUILD-DIR PREFIX}
record=libexec/hintro/folders-made
target=${DESTDIR:-}$prefix

made=()
if [[ -z ${DESTDIR:-} ]]; then
    # The install's folders are learnt by installing into an empty folder.
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    env -u DESTDIR cmake --install "$build" --prefix "$stage" >/dev/null
    while IFS= read -r folder; do
        [[ -e $target/$folder || -L $target/$folder ]] || made+=("$folder")
    done < <(cd "$stage" && find . -mindepth 1 -type d -printf '%P\n' | LC_ALL=C sort)
fi

cmake --install "$build" --prefix "$prefix"

if [[ -z ${DESTDIR:-} ]]; then
    # An install over an earlier one keeps what the earlier one made.
    { [[ -f $target/$record ]] && cat -- "$target/$record"; printf '%s\n' "${made[@]}"; } |
        sed '/^$/d' | LC_ALL=C sort -u >"$target/$record.new"
    mv -- "$target/$record.new" "$target/$record"
fi

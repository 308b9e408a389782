#!/usr/bin/env bash
# hintro --list against hintro --version, started in turn, with every document of the titles in a
# drive folder of their own: the median wall time of RUNS runs of each (501 unless told).
# Prints the figures and whether the bar is met; with --check it also fails when it is not.
#
#   bench/list.sh [--check] HINTRO COMMANDTIME   (make bench, make bench-check)
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
hintro=${1:?usage: list.sh [--check] HINTRO COMMANDTIME}
commandtime=${2:?usage: list.sh [--check] HINTRO COMMANDTIME}
runs=${LIST_RUNS:-501}
source "$(dirname "${BASH_SOURCE[0]}")/bars.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'exit 1' INT TERM HUP

export HINTRO_DRIVE_C=$tmp/drive_c
mkdir -p "$HINTRO_DRIVE_C/hintro"
# Every title's document where the listing says it goes, so that each line finds its file.
"$hintro" --list | cut -f4 | while IFS= read -r path; do : >"$path"; done
missing=$("$hintro" --list | grep -c $'\tmissing$' || true)
(( missing == 0 )) || { echo "list bench: $missing documents still missing" >&2; exit 1; }

out=$("$commandtime" "$runs" -- "$hintro" --list -- "$hintro" --version)
list=$(awk '$1 == "a_us" { print $2 }' <<<"$out") version=$(awk '$1 == "b_us" { print $2 }' <<<"$out")
printf 'title list: %d runs of each, alternated, every document present; medians:\n' "$runs"
printf '  %-36s %10s %10s %8s\n' '' --list --version ratio
printf '  %-36s %10.2f %10.2f %8s\n' 'start to end (ms)' "$(ratio "$list" 1000)" "$(ratio "$version" 1000)" "$(ratio "$list" "$version")"

echo "bars:"
bar 'hintro --list / hintro --version' "$(ratio "$list" "$version")" 1.10
end_bars 'title-list bar'

#!/usr/bin/env bash
# Content search benchmark: a drive folder of the catalogue's 54 documents, 60 KiB each of words
# drawn from a fixed list with one phrase planted in each, searched through the service on a
# private session bus against GNU grep over the same folder, in the same run. Medians of RUNS
# (21 unless told) starts by the bus and of 200 warm queries; grep's of RUNS runs.
# Prints the figures and whether each bar is met; with --check it also fails when one is not.
#
#   bench/content.sh [--check] HINTRO PROVIDER FLOOR CONTENTBENCH COMMANDTIME   (make bench, make bench-check)
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
usage="usage: content.sh [--check] HINTRO PROVIDER FLOOR CONTENTBENCH COMMANDTIME"
hintro=${1:?$usage} provider=${2:?$usage} floor=${3:?$usage} contentbench=${4:?$usage} commandtime=${5:?$usage}
runs=${RUNS:-21}
source "$(dirname "${BASH_SOURCE[0]}")/bars.sh"
begin_bus_bench

# The documents, the same bytes every run: lines of 6 to 13 words, CR LF as DOS wrote them.
export HINTRO_DRIVE_C=$tmp/drive_c
mkdir -p "$HINTRO_DRIVE_C/hintro"
"$hintro" --list | awk -F'\t' '$1 != "" && $4 != "" { print $4 }' | sort -u >"$tmp/documents"
awk -v size=61440 '
    BEGIN {
        n = split("level boss enemy jump run secret door key room map stage world castle cave " \
                  "bridge sword shield potion ring gold coin life bonus hidden path north south " \
                  "east west upper lower left right first second third final hint press button " \
                  "hold wait climb dive swim fire ice stone water tree tower gate wall floor " \
                  "ceiling ladder rope chest lever switch", words, " ")
        seed = 7
    }
    function next_random() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed }
    {
        file = $0; written = 0; line = 0; planted = 100 + next_random() % 800
        while (written < size) {
            text = ""; count = 6 + next_random() % 8
            for (i = 0; i < count; i++) text = text (i ? " " : "") words[1 + next_random() % n]
            if (line == planted) text = text " past the warp zone of document " NR
            printf "%s\r\n", text >file
            written += length(text) + 2; line++
        }
        close(file)
    }' "$tmp/documents"
documents=$(wc -l <"$tmp/documents")
bytes=$(cat $(cat "$tmp/documents") | wc -c)

start_search_bus "$provider" "$floor" "$HINTRO_DRIVE_C"
out=$(DBUS_SESSION_BUS_ADDRESS=$address "$contentbench" "$runs" 200 warp zone) ||
    { echo "content bench: the measurement failed: $(cat "$tmp/daemon.err")" >&2; exit 1; }
value() { awk -v k="$1" -v n="$2" '$1 == k && $2 == n { print $3 }' <<<"$out"; }
act=$(value activation_ms service) act_floor=$(value activation_ms floor) warm=$(value warm_us service)
titles_kb=$(value private_kb titles) documents_kb=$(value private_kb documents)
grep_out=$("$commandtime" "$runs" -- "$(type -P grep)" -rilF warp "$HINTRO_DRIVE_C" -- "$(type -P true)")
grep_us=$(awk '$1 == "a_us" { print $2 }' <<<"$grep_out")
grep_ms=$(ratio "$grep_us" 1000)

printf 'content search: %d documents, %d bytes; %d starts by the bus, 200 warm queries, %d runs of grep; medians:\n' \
    "$documents" "$bytes" "$runs" "$runs"
printf '  %-44s %10.2f\n' 'grep -rilF warp over the folder (ms)' "$grep_ms"
printf '  %-44s %10.2f\n' 'warm "warp zone" over the bus (ms)' "$(ratio "$warm" 1000)"
printf '  %-44s %10.2f   (floor %.2f)\n' 'first "warp zone" after activation (ms)' "$act" "$act_floor"
printf '  %-44s %10d   (titles only %d)\n' 'service private memory, every document read (KiB)' "$documents_kb" "$titles_kb"

echo "bars:"
bar 'warm content query / grep' "$(ratio "$(ratio "$warm" 1000)" "$grep_ms")" 0.25
bar 'first content query / (floor activation + grep)' "$(ratio "$act" "$(awk -v a="$act_floor" -v g="$grep_ms" 'BEGIN { print a + g }')")" 1.50
bar 'memory / (1.5 x documents + titles-only service)' \
    "$(ratio "$documents_kb" "$(awk -v b="$bytes" -v t="$titles_kb" 'BEGIN { print 1.5 * b / 1024 + t }')")" 1.00
end_bars 'content-search bar'

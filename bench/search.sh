#!/usr/bin/env bash
# Search benchmark on a private session bus: hintro-search-provider against the floor program
# (Qt Core and Qt D-Bus answering an empty list), both started by the bus on their first call.
# The time from the first call on a bus where the service is not running to its answer, RUNS
# starts each, and 1,000 warm GetInitialResultSet round trips each, in ten rounds with both
# started anew, of "son cd" and of five words with a slip in one ("sonic the hedgehgo sega
# genesis"): medians, and the bars' ratios of each call to the other's calls next to it. The service
# reads a drive folder of its own holding two of the three documents those five words find, so
# that it checks them to put the installed ones first.
# Prints the figures and whether each bar is met; with --check it also fails when one is not.
#
#   bench/search.sh [--check] PROVIDER FLOOR SEARCHBENCH   (make bench, make bench-check)
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
provider=${1:?usage: search.sh [--check] PROVIDER FLOOR SEARCHBENCH}
floor=${2:?usage: search.sh [--check] PROVIDER FLOOR SEARCHBENCH}
searchbench=${3:?usage: search.sh [--check] PROVIDER FLOOR SEARCHBENCH}
runs=${RUNS:-41}
source "$(dirname "${BASH_SOURCE[0]}")/bars.sh"
begin_bus_bench

mkdir -p "$tmp/drive_c/hintro"
echo hints >"$tmp/drive_c/hintro/sonic2.txt"
echo hints >"$tmp/drive_c/hintro/SONIC3.TXT"
start_search_bus "$provider" "$floor" "$tmp/drive_c"
out=$(DBUS_SESSION_BUS_ADDRESS=$address "$searchbench" "$runs" 1000) ||
    { echo "search bench: the measurement failed: $(cat "$tmp/daemon.err")" >&2; exit 1; }
value() { awk -v k="$1" -v n="$2" '$1 == k && $2 == n { print $3 }' <<<"$out"; }
ratio_of() { awk -v k="$1" '$1 == k { print $2 }' <<<"$out"; }
act=$(value activation_ms service) act_floor=$(value activation_ms floor)
warm=$(value warm_us service) warm_floor=$(value warm_us floor)
slip=$(value warm_slip_us service) slip_floor=$(value warm_slip_us floor)
printf 'desktop search: %d starts by the bus and 1000 warm queries of each (in ten rounds, each with both\n' "$runs"
printf 'started anew), in turn; medians, and the median ratio of each call to the calls of the other next\n'
printf 'to it (warm: of the rounds):\n'
printf '  %-36s %10s %10s %8s\n' '' service floor ratio
printf '  %-36s %10.2f %10.2f %8s\n' 'first call to its answer (ms)' "$act" "$act_floor" "$(ratio_of activation_ratio)"
printf '  %-36s %10.1f %10.1f %8s\n' 'warm GetInitialResultSet (us)' "$warm" "$warm_floor" "$(ratio_of warm_ratio)"
printf '  %-36s %10.1f %10.1f %8s\n' '  five words, one slip (us)' "$slip" "$slip_floor" "$(ratio_of warm_slip_ratio)"

echo "bars:"
bar 'search service start to first answer, service / floor' "$(ratio_of activation_ratio)" 1.10
bar 'warm search round trip, service / floor' "$(ratio_of warm_ratio)" 1.10
bar 'warm search, five words with a slip, service / floor' "$(ratio_of warm_slip_ratio)" 1.10
end_bars 'search bar'

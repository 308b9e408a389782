#!/usr/bin/env bash
# make fuzz: each target of BUILD (built with HINTRO_FUZZ=ON) under libFuzzer for SECONDS, all
# side by side, from its seed and regression corpora. Prints each target's time, runs, runs per
# second and findings; fails on any finding, whose input is kept in BUILD/findings/TARGET/ and
# becomes a file of fuzz/regressions/TARGET/ once its fault is mended.
#
#   fuzz/run.sh BUILD SECONDS [TARGET...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(outsidetext hostfiles commandline titlesearch searchservice)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
pids=()
for t in "${targets[@]}"; do
    work=$build/fuzz-corpus/$t findings=$build/findings/$t
    mkdir -p "$work" "$findings"
    # New inputs go to the first folder, the build's own; the tree's corpora are only read.
    "$build/fuzz/fuzz-$t" "$work" "$here/corpus/$t" "$here/regressions/$t" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$findings/" >"$build/fuzz-$t.log" 2>&1 &
    pids+=($!)
done
failed=0
printf '%-14s %8s %10s %10s  %s\n' target seconds runs runs/s found
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    wait "${pids[$i]}"
    status=$?
    log=$build/fuzz-$t.log
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    found=$(find "$build/findings/$t" -type f | wc -l)
    verdict=nothing
    if [ "$status" -ne 0 ] || [ "$found" -gt 0 ]; then
        verdict="$found input(s) in $build/findings/$t (status $status): $(grep -m1 -E '^(finding|==[0-9]+==ERROR|SUMMARY)' "$log")"
        failed=1
    fi
    printf '%-14s %8s %10s %10s  %s\n' "$t" "${took:-?}" "${runs:-?}" "${rate:-?}" "$verdict"
done
[ $failed -eq 0 ] || echo "fuzz: findings above; each log is $build/fuzz-TARGET.log" >&2
exit $failed

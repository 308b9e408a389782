#!/usr/bin/env bash
# Start-up benchmark on a private Xvfb (no window manager): time from process start to the main
# window being mapped and peak resident memory, hintro against the floor program, run alternately;
# then the CPU time and wake-ups of 5 s of idling once the About window has closed.
#
#   bench/run.sh HINTRO FLOOR MAPWATCH        (make bench builds them and runs this)
#   RUNS=41 bench/run.sh ...                  (runs of each, 21 unless told; at least 10)
set -euo pipefail

hintro=${1:?usage: run.sh HINTRO FLOOR MAPWATCH}
floor=${2:?usage: run.sh HINTRO FLOOR MAPWATCH}
mapwatch=${3:?usage: run.sh HINTRO FLOOR MAPWATCH}
runs=${RUNS:-21}
(( runs >= 10 )) || { echo "bench: RUNS must be at least 10" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "bench: Xvfb is missing (run scripts/install-deps)" >&2; exit 2; }

tmp=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q '[0-9]' "$tmp/display" 2>/dev/null && break; sleep 0.1; done
grep -q '[0-9]' "$tmp/display" || { echo "bench: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
mkdir -m 700 "$tmp/runtime" "$tmp/config"
export DISPLAY=:$(head -n 1 "$tmp/display")
export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI QT_STYLE_OVERRIDE

# One measured start: appends "map_ms peak_rss_kb map_cpu_ms" to the program's figures.
measure() {
    local name=$1 title=$2 program=$3 out
    out=$("$mapwatch" "$title" -- "$program" 2>"$tmp/$name.err") ||
        { echo "bench: $name failed: $(cat "$tmp/$name.err")" >&2; exit 1; }
    awk '/^map_ms/ { m = $2 } /^peak_rss_kb/ { r = $2 } /^map_cpu_ms/ { c = $2 } END { print m, r, c }' \
        <<<"$out" >>"$tmp/$name"
}
median() {   # median of column $2 of file $1
    awk -v col="$2" '{ print $col }' "$1" | LC_ALL=C sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A first start of each warms the file cache and the font cache; it is not counted.
"$mapwatch" 'Hintro! v1.1' -- "$hintro" >/dev/null 2>&1 || true
"$mapwatch" 'Floor v1.1' -- "$floor" >/dev/null 2>&1 || true
for (( i = 1; i <= runs; i++ )); do
    measure hintro 'Hintro! v1.1' "$hintro"
    measure floor 'Floor v1.1' "$floor"
done

hintro_map=$(median "$tmp/hintro" 1) floor_map=$(median "$tmp/floor" 1)
hintro_rss=$(median "$tmp/hintro" 2) floor_rss=$(median "$tmp/floor" 2)
hintro_cpu=$(median "$tmp/hintro" 3) floor_cpu=$(median "$tmp/floor" 3)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
map_ratio=$(ratio "$hintro_map" "$floor_map")
rss_ratio=$(ratio "$hintro_rss" "$floor_rss")

printf '%d runs each, alternately, medians:\n' "$runs"
printf '  %-34s %10s %10s %8s\n' '' hintro floor ratio
printf '  %-34s %10.1f %10.1f %8s\n' 'start to main window mapped (ms)' "$hintro_map" "$floor_map" "$map_ratio"
printf '  %-34s %10d %10d %8s\n' 'peak resident memory (KiB)' "$hintro_rss" "$floor_rss" "$rss_ratio"
printf '  %-34s %10.1f %10.1f %8s\n' 'CPU time until mapped (ms)' "$hintro_cpu" "$floor_cpu" \
    "$(ratio "$hintro_cpu" "$floor_cpu")"

# Idle: hintro from a quarter second after its About window has closed; the floor once shown.
idle() { awk '/^idle_cpu_ms/ { c = $2 } /^idle_wakeups/ { w = $2 } END { print c, w }' <<<"$1"; }
out=$("$mapwatch" --idle 5000 --idle-after 'About Hintro! v1.1' 'Hintro! v1.1' -- "$hintro" 2>"$tmp/idle.err") ||
    { echo "bench: idle run of hintro failed: $(cat "$tmp/idle.err")" >&2; exit 1; }
read -r hintro_idle_cpu hintro_idle_wakeups < <(idle "$out")
out=$("$mapwatch" --idle 5000 'Floor v1.1' -- "$floor" 2>"$tmp/idle.err") ||
    { echo "bench: idle run of the floor failed: $(cat "$tmp/idle.err")" >&2; exit 1; }
read -r floor_idle_cpu floor_idle_wakeups < <(idle "$out")
printf '  %-34s %10s %10s\n' 'CPU time over 5 s idle (ms)' "$hintro_idle_cpu" "$floor_idle_cpu"
printf '  %-34s %10s %10s\n' 'thread wake-ups over 5 s idle' "$hintro_idle_wakeups" "$floor_idle_wakeups"

verdict=$(awk -v m="$map_ratio" -v r="$rss_ratio" 'BEGIN { print (m <= 1.10 && r <= 1.10) ? "met" : "NOT met" }')
echo "bar (both ratios at most 1.10): $verdict"
[[ $verdict == met ]]

#!/usr/bin/env bash
# Start-up benchmark on a private Xvfb (no window manager) and a private session bus: hintro
# against the floor program, a plain Qt Widgets program that shows the same two windows, started
# in turn. For each start: the time from the start to the main window being mapped, the CPU time until then, the time until
# a click on the list (sent the moment the window is mapped) shows a selected row, the peak
# resident memory and the private dirty memory. Then the same start of hintro on a GNOME-like
# desktop (XDG_CURRENT_DESKTOP=GNOME, with the GTK 3 theme plugin installed) against the floor on
# the plain one, and the CPU time and wake-ups of 5 s of idling once the About window has closed.
# The bars are measured against the floor drawn in the fonts hintro's windows name (floor
# --fonts): the fonts are fixed by the windows' design, so that is what a plain Qt program doing
# the same job costs. Prints the figures and whether each bar is met; with --check it also
# fails when one is not.
#
#   bench/run.sh [--check] HINTRO FLOOR MAPWATCH   (make bench, make bench-check)
#   RUNS=121 bench/run.sh ...                      (starts of each, 81 unless told, at least 10;
#                                                   half as many on the GNOME-like desktop)
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
hintro=${1:?usage: run.sh [--check] HINTRO FLOOR MAPWATCH}
floor=${2:?usage: run.sh [--check] HINTRO FLOOR MAPWATCH}
mapwatch=${3:?usage: run.sh [--check] HINTRO FLOOR MAPWATCH}
# 81 by default: with 41, the map-time ratio of runs in a row spread over 0.06 (see README.md).
runs=${RUNS:-81}
(( runs >= 10 )) || { echo "bench: RUNS must be at least 10" >&2; exit 2; }
# The GNOME-like desktop's bars leave more room.
gnome_runs=$(( runs / 2 > 10 ? runs / 2 : 10 ))
me=bench
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
source "$(dirname "${BASH_SOURCE[0]}")/bars.sh"

# A session bus of the run's own, as a desktop session has one, where the user's would be
# ($XDG_RUNTIME_DIR/bus): both programs greet it as they start. It offers no services, so
# neither starts an accessibility bus.
need dbus-daemon dbus-daemon
bus_config "unix:path=$XDG_RUNTIME_DIR/bus" "" >"$tmp/bus.conf"
dbus-daemon --config-file="$tmp/bus.conf" --nofork --print-address=3 3>"$tmp/bus.address" 2>"$tmp/bus.err" &
bus=$!
trap 'kill "$bus" 2>/dev/null; wait "$bus" 2>/dev/null; cleanup' EXIT
wait_until 10 grep -q unix "$tmp/bus.address" || fail "dbus-daemon did not start: $(cat "$tmp/bus.err")"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/bus.address")
export DBUS_SESSION_BUS_ADDRESS

# Where both programs show their title list, below the window in front; on the screen.
click=200,380
gtk_theme=$(find /usr/lib/*/qt6/plugins/platformthemes -name 'libqgtk3.so' 2>/dev/null | head -n 1)

# One measured start: appends "map_ms map_cpu_ms click_ms peak_rss_kb private_dirty_kb".
measure() {
    local name=$1 title=$2 desktop=$3 out
    shift 3
    out=$(env ${desktop:+XDG_CURRENT_DESKTOP=$desktop} "$mapwatch" --click "$click" "$title" -- "$@" \
          2>"$tmp/$name.err") || { echo "bench: $name failed: $(cat "$tmp/$name.err")" >&2; exit 1; }
    awk '{ v[$1] = $2 }
         END { print v["map_ms"], v["map_cpu_ms"], v["click_ms"], v["peak_rss_kb"], v["private_dirty_kb"] }' \
        <<<"$out" >>"$tmp/$name"
}
median() {   # median of column $2 of file $1
    awk -v col="$2" '{ print $col }' "$1" | LC_ALL=C sort -g |
        awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# A program just linked has its pages in the file cache not yet written back, and the kernel
# counts those as its private dirty memory until they are: write them out first.
sync
# A first start of each warms the file cache and the font cache; it is not counted.
"$mapwatch" 'Hintro! v1.1' -- "$hintro" >/dev/null 2>&1 || true
"$mapwatch" 'Floor v1.1' -- "$floor" >/dev/null 2>&1 || true
[[ -n $gtk_theme ]] && { XDG_CURRENT_DESKTOP=GNOME "$mapwatch" 'Hintro! v1.1' -- "$hintro" >/dev/null 2>&1 || true; }
# hintro and the floor in its fonts, which the bars compare, start in turn, each start between
# two of the other and nothing else between them; then hintro on the GNOME-like desktop and the
# floor in hintro's fonts again in turn, with the floor on that desktop and the floor in the
# default font after each pair. A bar's ratio is the median of each start's against the other's
# starts just before and after it: a busy machine's load drifts over a run, and moves both
# starts of a pair alike; and what ran just before a start moves it too, by a few percent.
for (( i = 1; i <= runs; i++ )); do
    measure hintro 'Hintro! v1.1' '' "$hintro"
    measure floor_fonts 'Floor v1.1' '' "$floor" --fonts
done
for (( i = 1; i <= gnome_runs; i++ )); do
    if [[ -n $gtk_theme ]]; then
        measure gnome 'Hintro! v1.1' GNOME "$hintro"
        measure floor_fonts_then 'Floor v1.1' '' "$floor" --fonts
        measure floor_gnome 'Floor v1.1' GNOME "$floor"
    fi
    measure floor 'Floor v1.1' '' "$floor"
done

# The median of column COL's ratios of each start in file A to the starts of file B next to
# it: A's i-th start came between B's (i-1)-th and i-th.
paired() {   # col, file A, file B
    paste -d ' ' "$tmp/$2" "$tmp/$3" | awk -v col="$1" -v width="$(awk '{ print NF; exit }' "$tmp/$2")" '
        { a[NR] = $col; b[NR] = $(width + col) }
        END {
            for (i = 1; i <= NR; i++) {
                print a[i] / b[i]
                if (i > 1) print a[i] / b[i - 1]
            }
        }' | LC_ALL=C sort -g |
        awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# A row of medians and a ratio: of the medians, or with "paired" the paired one above.
row() {   # label, column, format, then the files: hintro first, the floor last; [paired]
    local label=$1 col=$2 format=$3 a b ratio_of
    a=$(median "$tmp/$4" "$col") b=$(median "$tmp/$5" "$col")
    [[ ${6:-} == paired ]] && ratio_of=$(paired "$col" "$4" "$5") || ratio_of=$(ratio "$a" "$b")
    printf "  %-40s $format $format %8s\n" "$label" "$a" "$b" "$ratio_of"
}
printf '%d starts of each, in turn (%d on the GNOME-like desktop); medians, and the median ratio of\n' "$runs" "$gnome_runs"
printf 'each start to the other'"'"'s starts next to it, against the floor in hintro'"'"'s fonts (floor --fonts):\n'
printf '  %-40s %10s %10s %8s\n' '' hintro floor ratio
row 'start to main window mapped (ms)' 1 '%10.1f' hintro floor_fonts paired
row 'CPU time until mapped (ms)' 2 '%10.1f' hintro floor_fonts paired
row 'start until the list takes a click (ms)' 3 '%10.1f' hintro floor_fonts paired
row 'peak resident memory (KiB)' 4 '%10d' hintro floor_fonts paired
row 'private dirty memory (KiB)' 5 '%10d' hintro floor_fonts paired
printf 'for comparison, against the floor in the default font (floor); ratios of the medians:\n'
row 'start to main window mapped (ms)' 1 '%10.1f' hintro floor
row 'start until the list takes a click (ms)' 3 '%10.1f' hintro floor
row 'peak resident memory (KiB)' 4 '%10d' hintro floor
row 'private dirty memory (KiB)' 5 '%10d' hintro floor
if [[ -n $gtk_theme ]]; then
    printf 'hintro on a GNOME-like desktop (XDG_CURRENT_DESKTOP=GNOME, the GTK 3 theme plugin installed),\n'
    printf 'against the floor in its fonts on the plain desktop, in turn:\n'
    row 'start to main window mapped (ms)' 1 '%10.1f' gnome floor_fonts_then paired
    row 'start until the list takes a click (ms)' 3 '%10.1f' gnome floor_fonts_then paired
    row 'peak resident memory (KiB)' 4 '%10d' gnome floor_fonts_then paired
    printf 'for comparison, the floor on the GNOME-like desktop, where Qt loads the GTK 3 theme, against\n'
    printf 'the floor on the plain one; ratios of the medians:\n'
    row 'start to main window mapped (ms)' 1 '%10.1f' floor_gnome floor
    row 'peak resident memory (KiB)' 4 '%10d' floor_gnome floor
else
    echo "bench: no GTK 3 theme plugin (qt6-gtk-platformtheme); the GNOME-like start is not measured"
fi

# Idle: hintro from a quarter second after its About window has closed; the floor once shown.
idle() { awk '/^idle_cpu_ms/ { c = $2 } /^idle_wakeups/ { w = $2 } END { print c, w }' <<<"$1"; }
out=$("$mapwatch" --idle 5000 --idle-after 'About Hintro! v1.1' 'Hintro! v1.1' -- "$hintro" 2>"$tmp/idle.err") ||
    { echo "bench: idle run of hintro failed: $(cat "$tmp/idle.err")" >&2; exit 1; }
read -r hintro_idle_cpu hintro_idle_wakeups < <(idle "$out")
out=$("$mapwatch" --idle 5000 'Floor v1.1' -- "$floor" 2>"$tmp/idle.err") ||
    { echo "bench: idle run of the floor failed: $(cat "$tmp/idle.err")" >&2; exit 1; }
read -r floor_idle_cpu floor_idle_wakeups < <(idle "$out")
printf '  %-40s %10s %10s\n' 'CPU time over 5 s idle (ms)' "$hintro_idle_cpu" "$floor_idle_cpu"
printf '  %-40s %10s %10s\n' 'thread wake-ups over 5 s idle' "$hintro_idle_wakeups" "$floor_idle_wakeups"

# The bars: each printed with its verdict; with --check the run fails when one is not met.
echo "bars:"
bar 'map time, hintro / floor --fonts' "$(paired 1 hintro floor_fonts)" 1.03
bar 'private dirty memory, hintro / floor --fonts' "$(paired 5 hintro floor_fonts)" 1.03
bar 'the list takes a click, hintro / floor --fonts' "$(paired 3 hintro floor_fonts)" 1.10
if [[ -n $gtk_theme ]]; then
    bar 'map time, hintro on GNOME-like / floor --fonts on plain' "$(paired 1 gnome floor_fonts_then)" 1.10
    bar 'peak memory, hintro on GNOME-like / floor --fonts on plain' "$(paired 4 gnome floor_fonts_then)" 1.10
else
    echo "  the GNOME-like bars cannot be checked without qt6-gtk-platformtheme: NOT met"
    failed=1
fi
bar 'CPU time over 5 s idle (ms)' "$hintro_idle_cpu" 0
bar 'thread wake-ups over 5 s idle' "$hintro_idle_wakeups" 0
end_bars bar

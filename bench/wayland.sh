#!/usr/bin/env bash
# Start-up benchmark on Wayland desktops: hintro against the floor in its fonts (floor --fonts),
# started in turn, under weston (headless, with its XWayland) and under GNOME Shell (headless,
# with a virtual monitor and its XWayland), each through XWayland (-platform xcb) and natively
# (-platform wayland), at scale 1, at QT_SCALE_FACTOR=2 and at the compositor's own scale 2.
# For each start, bench/showwatch measures the time from the fork until the main window is shown
# and the private dirty memory at that moment: through XWayland, the X server's map of the
# program's own window (not the frame the compositor puts it in); natively, the first commit of
# the main window's surface with a buffer attached, as libwayland stamped it when the program sent
# it (WAYLAND_DEBUG=client, which both programs pay alike). Prints the medians, the median ratio
# of the two starts of each round and the bars: each ratio at most 1.05; with --check it fails
# when one is not met.
#
#   bench/wayland.sh [--check] HINTRO FLOOR SHOWWATCH   (make bench, make bench-check)
#   WAYLAND_RUNS=41 bench/wayland.sh ...                (starts of each, 31 unless told; at least 10)
#   WAYLAND_KEEP=DIR bench/wayland.sh ...               (each start's figures kept in DIR)
set -euo pipefail

check=0
if [[ ${1:-} == --check ]]; then check=1; shift; fi
usage='usage: wayland.sh [--check] HINTRO FLOOR SHOWWATCH'
hintro=${1:?$usage}
floor=${2:?$usage}
showwatch=${3:?$usage}
runs=${WAYLAND_RUNS:-31}
(( runs >= 10 )) || { echo "wayland-bench: WAYLAND_RUNS must be at least 10" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
fail() { echo "wayland-bench: $*" >&2; exit 2; }
source "$here/bars.sh"
source "$here/../tests/support/xserver.sh"      # what no run takes from the session; need, wait_until

tmp=$(mktemp -d)
bus= compositor= compositor_log= compositor_scale= compositors=0
stop() {   # PID: ends a process started here, and waits for it
    [[ -n $1 ]] || return 0
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    stop "$compositor"
    stop "$bus"
    if [[ -n ${WAYLAND_KEEP:-} ]]; then
        mkdir -p "$WAYLAND_KEEP"
        cp "$tmp"/*.hintro "$tmp"/*.floor "$WAYLAND_KEEP"/ 2>/dev/null || true
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

need weston weston
need Xwayland xwayland
need gnome-shell gnome-shell
need dbus-daemon dbus-daemon
[[ -n $(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null) ]] ||
    missing "Qt's Wayland platform plugin" qt6-wayland

# One session bus for the compositor and both programs, as a desktop has, that starts no service:
# what would be started on demand (the accessibility bus, the shell's helpers) is not there, for
# either program. It stands for the system bus too: GNOME Shell finds no logind there and goes
# on without.
bus_config "unix:dir=$tmp" "" >"$tmp/bus.conf"
dbus-daemon --config-file="$tmp/bus.conf" --nofork --print-address=3 3>"$tmp/bus.address" >"$tmp/bus.log" 2>&1 &
bus=$!
wait_until 10 grep -q 'unix:' "$tmp/bus.address" || fail "the session bus did not start: $(cat "$tmp/bus.log")"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/bus.address")
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
mkdir -p "$tmp/home" "$tmp/config/glib-2.0/settings" "$tmp/cache" "$tmp/data"
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_CACHE_HOME=$tmp/cache XDG_DATA_HOME=$tmp/data
unset QT_QPA_PLATFORM XAUTHORITY

# A compositor with its own runtime folder: NAME SCALE. Sets $compositor, $compositor_log,
# DISPLAY (its XWayland), WAYLAND_DISPLAY and XDG_RUNTIME_DIR.
start_compositor() {
    local name=$1 scale=$2 log=$tmp/$1-$2-$(( ++compositors )).log
    compositor_log=$log compositor_scale=$scale
    export XDG_RUNTIME_DIR=$tmp/runtime-$compositors
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    unset DISPLAY XAUTHORITY
    case $name in
    weston)
        export WAYLAND_DISPLAY=bench-weston
        weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --scale="$scale" \
            --xwayland --no-config --socket="$WAYLAND_DISPLAY" --log="$log" >/dev/null 2>&1 &
        compositor=$!
        wait_until 15 grep -q 'xserver listening on display' "$log" ||
            fail "weston started no XWayland: $(cat "$log")"
        export DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
        ;;
    gnome-shell)
        # The shell's own scale: the desktop's scaling factor, read from a key file of its own.
        printf '%s\n' '[org/gnome/shell]' "welcome-dialog-last-shown-version='999'" \
            '[org/gnome/desktop/interface]' "scaling-factor=uint32 $scale" \
            >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
        # Its monitor at 240 Hz: the shell maps an X window at the next beat of its frame clock,
        # and at 60 Hz that wait spread the map over 40 ms, both programs alike, so that medians
        # of a few dozen starts differed by more than the bar from run to run.
        export WAYLAND_DISPLAY=wayland-0
        GSETTINGS_BACKEND=keyfile gnome-shell --headless --wayland --virtual-monitor 1024x768@240 >"$log" 2>&1 &
        compositor=$!
        wait_until 60 grep -q 'Using public X11 display' "$log" ||
            fail "GNOME Shell started no XWayland: $(tail -n 20 "$log")"
        export DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' "$log" | head -n 1)
        wait_until 15 eval 'ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* >/dev/null 2>&1' ||
            fail "GNOME Shell's XWayland has no authority file"
        export XAUTHORITY=$(ls "$XDG_RUNTIME_DIR"/.mutter-Xwaylandauth.* | head -n 1)
        ;;
    esac
    wait_until 15 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ||
        fail "$name made no Wayland socket: $(tail -n 20 "$log")"
}

# One measured start: PROGRAM-NAME MODE ENVIRONMENT; prints "shown_ms cpu_ms dirty_kb peak_kb".
# Fails when the compositor has ended (GNOME Shell 43 now and then falls over on its own); any
# other failure ends the run.
measure() {
    local who=$1 mode=$2 title platform out
    shift 2
    local program=("$hintro") ; title='Hintro! v1.1'
    [[ $who == floor ]] && { program=("$floor" --fonts); title='Floor v1.1'; }
    platform=xcb; [[ $mode == wayland ]] && platform=wayland
    # A compositor does its work at the beat of its frame clock (GNOME Shell maps an X window
    # there): each start at a moment of its own in the beat, so that no program is favoured by
    # the phase that the steady rhythm of the starts would give it.
    sleep "$(printf '0.%03d' $(( RANDOM % 17 )))"
    out=$(env "$@" "$showwatch" "--$mode" "$title" -- "${program[@]}" -platform "$platform" 2>"$tmp/err") || {
        wait_until 2 eval '! kill -0 "$compositor" 2>/dev/null' && return 1
        fail "$who: $(cat "$tmp/err")"
    }
    awk '{ v[$1] = $2 }
         END { print v["shown_ms"], v["shown_cpu_ms"], v["private_dirty_kb"], v["peak_rss_kb"] }' <<<"$out"
}
# One round of a configuration: KEY MODE FIRST ENVIRONMENT, FIRST (hintro or floor) started
# first; appends each program's figures to its file. Should the compositor end meanwhile, it is
# started again, and the round measured again on it.
round() {
    local key=$1 mode=$2 first=$3 second=hintro a b status tries
    shift 3
    [[ $first == hintro ]] && second=floor
    for (( tries = 0; ; tries++ )); do
        status=0
        a=$(measure "$first" "$mode" "$@") && b=$(measure "$second" "$mode" "$@") || status=$?
        (( status == 0 )) && break
        (( status == 1 )) || exit "$status"                     # said why already
        (( tries < 3 )) || fail "$key: the compositor ended again and again: $(tail -n 20 "$compositor_log")"
        echo "wayland-bench: $key: the compositor ended ($(tail -n 1 "$compositor_log")); started again" >&2
        wait "$compositor" 2>/dev/null || true
        start_compositor "${key%%/*}" "$compositor_scale"
    done
    echo "$a" >>"$(figures "$key" "$first")"
    echo "$b" >>"$(figures "$key" "$second")"
}
figures() { echo "$tmp/${1//\//_}.$2"; }   # the file of KEY's figures of PROGRAM-NAME
middle() {   # the median of the numbers read, one a line
    LC_ALL=C sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
median() { awk -v col="$2" '{ print $col }' "$1" | middle; }   # of column $2 of file $1
# The median, over the rounds, of hintro's figure in column COL over the floor's of the same
# round: the two starts of a round are next to each other, so that what the other work on the
# machine does to both over the minutes of a run is left out of their ratio.
paired_ratio() {   # KEY COL
    paste -d ' ' "$(figures "$1" hintro)" "$(figures "$1" floor)" |
        awk -v col="$2" '{ print $col / $(col + 4) }' | middle | xargs printf '%.3f'
}

# The starts on one compositor at one scale: each configuration "KEY MODE [VARIABLE=VALUE]", both
# programs in turn, the one going first changing every run, after an uncounted start of each.
configurations=()
run_compositor() {   # NAME SCALE CONFIGURATION...
    local name=$1 scale=$2 c key mode extra i
    shift 2
    start_compositor "$name" "$scale"
    for c in "$@"; do
        read -r key mode extra <<<"$c"
        configurations+=("$key")
        round "$key" "$mode" hintro $extra
        rm -f "$(figures "$key" hintro)" "$(figures "$key" floor)"
    done
    for (( i = 1; i <= runs; i++ )); do
        for c in "$@"; do
            read -r key mode extra <<<"$c"
            if (( i % 2 )); then round "$key" "$mode" hintro $extra; else round "$key" "$mode" floor $extra; fi
        done
    done
    stop "$compositor"; compositor=
}

began=$(now_ms)
sync      # a program just linked counts its pages not yet written back as private dirty memory
for name in ${WAYLAND_COMPOSITORS:-weston gnome-shell}; do
    run_compositor "$name" 1 "$name/XWayland/1 x11" "$name/XWayland/Qt-2 x11 QT_SCALE_FACTOR=2" \
        "$name/native/1 wayland" "$name/native/Qt-2 wayland QT_SCALE_FACTOR=2"
    run_compositor "$name" 2 "$name/XWayland/own-2 x11" "$name/native/own-2 wayland"
done

printf '%d starts of each, in turn; medians, and the median ratio of hintro to the floor in its fonts\n' "$runs"
printf '(floor --fonts) started beside it.\n'
printf 'Scale: 1, Qt-2 (QT_SCALE_FACTOR=2) or own-2 (the compositor at scale 2). Shown: XWayland maps\n'
printf 'the window, or the first frame is committed natively.\n'
printf '  %-28s %22s %22s %22s\n' '' 'shown (ms)' 'CPU until shown (ms)' 'private dirty (KiB)'
printf '  %-28s %7s %7s %6s %7s %7s %6s %7s %7s %6s\n' '' hintro floor ratio hintro floor ratio hintro floor ratio
for key in "${configurations[@]}"; do
    line=$(printf '  %-28s' "$key")
    for col in 1 2 3; do
        a=$(median "$(figures "$key" hintro)" "$col") b=$(median "$(figures "$key" floor)" "$col")
        line+=$(printf ' %7.1f %7.1f %6s' "$a" "$b" "$(paired_ratio "$key" "$col")")
    done
    echo "$line"
done
printf 'Wayland rows took %d s.\n' $(( ($(now_ms) - began) / 1000 ))

echo "bars:"
for key in "${configurations[@]}"; do
    bar "$key: shown, hintro / floor --fonts" "$(paired_ratio "$key" 1)" 1.05
    bar "$key: private dirty, hintro / floor --fonts" "$(paired_ratio "$key" 3)" 1.05
done
end_bars "Wayland bar"

# Shared by the shell scripts of the tests and the bench: what a tool missing says, bounded
# waits, a private X server, a window manager, and where a window stands. The script that
# sources it defines fail() (says why and exits non-zero) and sets $tmp, a folder of its own.
# Sourcing it leaves out of the environment what hermetic.env lists, as the C++ kit does.

while IFS= read -r line; do
    case $line in
        '' | '#'*) ;;
        *=*) export "${line?}" ;;
        *) unset "$line" ;;
    esac
done <"$(dirname "${BASH_SOURCE[0]}")/hermetic.env"
unset line

# Fails with the one line that names the Debian package bringing WHAT (as the C++ kit's
# missingPackage() words it).
missing() {   # WHAT PACKAGE
    fail "$1 is missing: install the Debian package $2 (scripts/install-deps installs it)"
}
# The same when PROGRAM is not there.
need() {   # PROGRAM PACKAGE
    command -v "$1" >/dev/null || missing "$1" "$2"
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Runs COMMAND until it succeeds, for at most SECONDS; fails quietly when time is up.
wait_until() {
    local end=$(( $(now_ms) + $1 * 1000 )); shift
    until "$@"; do
        (( $(now_ms) < end )) || return 1
        sleep 0.05
    done
}

# A private X server, 1024x768 at 96 dpi: Xvfb picks a free display and writes its number to
# fd 3. Without -noreset the server would reset each time its last client leaves. Sets $xvfb and
# DISPLAY, and gives the programs a runtime and a configuration folder of their own in $tmp, on
# X11 (the scale, fonts and theme of a plain desktop come from hermetic.env).
start_x_server() {
    need Xvfb xvfb
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    wait_until 10 grep -q '[0-9]' "$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    mkdir -m 700 "$tmp/runtime" "$tmp/config"
    export DISPLAY=:$(head -n 1 "$tmp/display")
    export XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=xcb
}
stop_x_server() {
    [[ -n ${xvfb:-} ]] || return 0
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# Starts the window manager NAME (openbox when none is named; fluxbox, icewm, or the path of
# the tests' cornerwm) on $DISPLAY, with a home folder of its own in $tmp for what it writes
# there and its output in $tmp/wm.log, and waits until it manages windows. Sets $wm.
start_window_manager() {
    local name=${1:-openbox}
    need "$name" "$name"
    need xprop x11-utils
    mkdir -p "$tmp/wm-home"
    # fluxbox's own styles name a wallpaper, and where no program sets it, it says so in a window
    # of its own that would take the focus.
    if [[ $name == fluxbox ]]; then
        mkdir -p "$tmp/wm-home/.fluxbox"
        echo 'background: none' >"$tmp/wm-home/.fluxbox/overlay"
        echo "session.styleOverlay: $tmp/wm-home/.fluxbox/overlay" >"$tmp/wm-home/.fluxbox/init"
    fi
    case $name in
        openbox) HOME=$tmp/wm-home openbox --sm-disable >"$tmp/wm.log" 2>&1 & ;;
        *) HOME=$tmp/wm-home "$name" >"$tmp/wm.log" 2>&1 & ;;
    esac
    wm=$!
    wait_until 10 wm_ready || fail "$name did not start: $(cat "$tmp/wm.log")"
}

window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
# "X Y WIDTH HEIGHT" of a window on the screen, from xwininfo.
geometry() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { print x + 0, y + 0, w + 0, h + 0 }'
}

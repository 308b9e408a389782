# Shared by the end-to-end scripts: bounded waits and what the X server shows of hintro.
# The script that sources it sets $app to the program's process id.

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Runs COMMAND until it succeeds, for at most SECONDS; fails quietly when time is up.
wait_until() {
    local end=$(( $(now_ms) + $1 * 1000 )); shift
    until "$@"; do
        (( $(now_ms) < end )) || return 1
        sleep 0.05
    done
}
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
visible() { [[ -n $(window_of "$1") ]]; }
hidden() { [[ -z $(window_of "$1") ]]; }
running() { kill -0 "$app" 2>/dev/null; }
stopped() { ! running; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The program's mapped windows: its managed windows plus any open drop-down or menu.
shown_count() { xdotool search --onlyvisible --class '^hintro$' 2>/dev/null | wc -l; }
shown_count_is() { (( $(shown_count) == $1 )); }
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

main_name='Hintro! v1\.1'
about_name='About Hintro! v1\.1'
exit_name='Exit from Hintro! v1\.1'

# A private X server: Xvfb picks a free display and writes its number to fd 3. Sets $xvfb and
# DISPLAY, and gives the programs a runtime and a configuration folder of their own in $tmp,
# on X11 at the scale of 1 and the fonts of a plain desktop.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb=$!
    wait_until 10 grep -q '[0-9]' "$tmp/display" || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
    mkdir -m 700 "$tmp/runtime" "$tmp/config"
    export DISPLAY=:$(head -n 1 "$tmp/display")
    export XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config QT_QPA_PLATFORM=xcb
    unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI QT_STYLE_OVERRIDE
}

# Starts the window manager NAME (openbox, fluxbox, icewm) on $DISPLAY, with a home folder of its
# own in $tmp for what it writes there, and waits until it manages windows. Sets $wm.
start_window_manager() {
    local name=$1
    command -v "$name" >/dev/null || fail "$name is missing (run scripts/install-deps)"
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

# Ends the processes PID... that the script started: SIGTERM, then SIGKILL for any still there
# after five seconds (a window manager whose X server went first can hang in its own end).
end_processes() {
    local pid end
    for pid in "$@"; do kill "$pid" 2>/dev/null || true; done
    end=$(( $(now_ms) + 5000 ))
    for pid in "$@"; do
        while kill -0 "$pid" 2>/dev/null && (( $(now_ms) < end )); do sleep 0.05; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
# The program's own visible window named NAME (a regular expression), not a window manager's
# window of the same name.
program_window_of() {
    local id
    for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        xprop -id "$id" WM_CLASS 2>/dev/null | grep -q '"hintro"$' && { echo "$id"; return; }
    done
    return 0
}
# "X Y WIDTH HEIGHT" of a window's client area on the screen, from xwininfo.
geometry() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 }
        END { print x + 0, y + 0, w + 0, h + 0 }'
}

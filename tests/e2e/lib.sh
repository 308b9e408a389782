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

# A session bus of its own and on it the accessibility bus with its registry, each in a process
# group of its own, so that what they start goes with them: end them with kill -- -$a11y -$bus.
# Sets $bus, $a11y and DBUS_SESSION_BUS_ADDRESS.
start_accessibility_bus() {
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    setsid dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus" >"$tmp/dbus.log" 2>&1 &
    bus=$!
    wait_until 10 grep -q 'unix:' "$tmp/bus" || fail "the session bus did not start: $(cat "$tmp/dbus.log")"
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/bus")
    setsid /usr/libexec/at-spi-bus-launcher --launch-immediately >"$tmp/a11y.log" 2>&1 &
    a11y=$!
    wait_until 10 a11y_ready || fail "the accessibility bus did not start: $(cat "$tmp/a11y.log")"
}
a11y_ready() { dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null 2>&1; }

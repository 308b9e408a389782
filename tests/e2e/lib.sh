# Shared by the end-to-end scripts: their opening and their failure, the private X server and its
# tools, and what the X server shows of hintro. The script that sources it calls begin_run,
# defines end_run, and sets $app to the program's process id.
source "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"

# The opening of every end-to-end script, once it has sourced this file: a folder of its own in
# $tmp, removed on the way out once the script's end_run has ended what it started; INT, TERM
# and HUP end the run as a failure.
begin_run() {
    tmp=$(mktemp -d)
    trap 'end_run; rm -rf "$tmp"' EXIT
    trap 'exit 1' INT TERM HUP
}
# Says why the run failed, then what the script's on_failure adds, where it has one, and the
# end of what the program printed; and ends the run. $run_name, where set, names the run.
fail() {
    echo "FAIL${run_name:+ ($run_name)}: $*"
    if declare -F on_failure >/dev/null; then on_failure; fi
    [[ -s $tmp/hintro.log ]] && { echo "--- hintro printed:"; tail -n 100 "$tmp/hintro.log" | cat -v; }
    exit 1
}

visible() { [[ -n $(window_of "$1") ]]; }
hidden() { [[ -z $(window_of "$1") ]]; }
running() { kill -0 "$app" 2>/dev/null; }
stopped() { ! running; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The program's mapped windows: its managed windows plus any open drop-down or menu.
shown_count() { xdotool search --onlyvisible --class '^hintro$' 2>/dev/null | wc -l; }
shown_count_is() { (( $(shown_count) == $1 )); }

# The opening of a desktop without a session bus: the X server, the window manager NAME (as
# start_window_manager takes it), and where the layout tables put the windows.
start_plain_desktop() {   # NAME
    start_x_server
    export DBUS_SESSION_BUS_ADDRESS=disabled:
    start_window_manager "$1"
    read_layout
}

main_name='Hintro! v1\.1'
about_name='About Hintro! v1\.1'
exit_name='Exit from Hintro! v1\.1'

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
# What a script that reads the program over AT-SPI needs: the buses and the screen reader's side.
# The opening of a run that reads the program over AT-SPI: begin_run, an end_run that ends the
# program, the window manager and what $also_end names, then the accessibility bus and the X
# server, an on_failure that shows the accessible tree while the program runs, and the needs.
begin_accessibility_run() {
    begin_run
    xvfb= wm= bus= a11y= app= also_end=
    end_run() {
        end_processes $app $wm $also_end
        end_accessibility_bus
        end_processes $xvfb
    }
    on_failure() {
        if [[ -n $app ]] && kill -0 "$app" 2>/dev/null; then
            echo "--- the accessible tree now:"; tree dump 2>&1 || true
        fi
    }
    need_accessibility
}
need_accessibility() {
    need xdotool xdotool
    need dbus-daemon dbus-daemon
    need dbus-send dbus-bin
    need /usr/libexec/at-spi-bus-launcher at-spi2-core
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
        missing "the screen reader's side (pyatspi)" python3-pyatspi
}
# What the screen reader's side finds; the tool prints why when a check fails.
tree() { timeout 30 /usr/bin/python3 "$here/accessible_tree.py" "$@"; }
# Ends the buses start_accessibility_bus started, with all they started in their groups (the
# accessibility bus's registry is the launcher's child).
end_accessibility_bus() {
    local group
    for group in $a11y $bus; do kill -- "-$group" 2>/dev/null || true; done
    end_processes $a11y $bus
}

# Ends the processes PID... that the script started, one after another in the order given, so
# that a window manager ends before its X server: SIGTERM, then SIGKILL for one still there after
# five seconds. Each is waited for, quietly: a passing run prints no "Killed".
end_processes() {
    local pid end
    for pid in "$@"; do
        if ! kill "$pid" 2>/dev/null; then
            { wait "$pid"; } 2>/dev/null || true
            continue
        fi
        end=$(( $(now_ms) + 5000 ))
        while kill -0 "$pid" 2>/dev/null && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null &&
              (( $(now_ms) < end )); do
            sleep 0.05
        done
        kill -9 "$pid" 2>/dev/null || true
        { wait "$pid"; } 2>/dev/null || true
    done
}

# Waits up to SECONDS for the program to end of itself after WHAT, and fails unless it ended
# with status 0.
expect_clean_end() {   # SECONDS WHAT
    wait_until "$1" stopped || fail "$2 did not end the program"
    local status=0
    wait "$app" || status=$?
    app=
    (( status == 0 )) || fail "the program ended with status $status"
}

# Fails when the program printed anything ($tmp/hintro.log) but lines that match one of the
# PATTERNs, extended regular expressions: a passing run has no warning of Qt's or of its own.
expect_quiet_program() {   # [PATTERN...]
    local line allowed
    while IFS= read -r line; do
        for allowed in "$@"; do [[ $line =~ $allowed ]] && continue 2; done
        fail "the program printed: $line"
    done <"$tmp/hintro.log"
}

# weston with its own socket NAME in $XDG_RUNTIME_DIR and its log in $tmp/weston.log, on the
# backend given and with the options given; waits until its socket is there. Sets $weston.
start_weston() {   # SOCKET BACKEND [OPTION...]
    local socket=$1 backend=$2; shift 2
    need weston weston
    weston --backend="$backend" --no-config --socket="$socket" --log="$tmp/weston.log" "$@" >/dev/null 2>&1 &
    weston=$!
    wait_until 15 test -S "$XDG_RUNTIME_DIR/$socket" || fail "weston made no socket: $(cat "$tmp/weston.log")"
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

# Where the layout tables put the windows and their controls, read with tests/support/layoutpoints
# (ctest names it in LAYOUT_POINTS; else the one built beside $hintro) in the fonts installed
# here: sets Mainform_client,
# Mainform_Combo1, Mainform_ListGames_row, About_client and the like, each "X Y WIDTH HEIGHT",
# a client area on the screen, a control in its client area, a list's first row in the list.
read_layout() {
    local program=${LAYOUT_POINTS:-$(dirname "$hintro")/tests/layoutpoints} points
    [[ -x $program ]] || fail "no $program: build the tests (make test), or name it in LAYOUT_POINTS"
    points=$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" 2>"$tmp/layout.log") ||
        fail "layoutpoints failed: $(cat "$tmp/layout.log")"
    eval "$points"
}
# "X Y" of the centre of a rectangle "X Y WIDTH HEIGHT", moved by DX DY.
centre_of() {
    local x y w h
    read -r x y w h <<<"$1"
    echo $(( x + w / 2 + ${2:-0} )) $(( y + h / 2 + ${3:-0} ))
}

# The tests' one shim viewer (tests/support/shimviewer.pl) put at PATH, ending at once; the notes
# of an earlier one go. Each start appends "PID COUNT ARGUMENTS" to PATH.runs.
add_viewer() {
    rm -f "$1" "$1".{args,env,signals,fds,runs,end,release}
    cp "$(dirname "${BASH_SOURCE[0]}")/../support/shimviewer.pl" "$1" && chmod 700 "$1"
}
# The starts of the shim viewer at PATH so far, "COUNT ARGUMENTS" a line.
viewer_starts() { cut -d' ' -f2- "$1.runs" 2>/dev/null || true; }

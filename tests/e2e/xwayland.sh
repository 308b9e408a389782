#!/usr/bin/env bash
# The start-up display under a Wayland compositor through XWayland, started again and again:
# every time the About window must stand in front of the main window and have the focus.
#
#   tests/e2e/xwayland.sh PATH/TO/hintro [STARTS]
#
# weston runs with its own socket and runtime folder, with XWayland, nested in a private Xvfb:
# its headless backend has no seat, so no window there ever has the focus. The X side shows
# what weston decided: it stacks the X windows of the frames it draws, and names the window
# with the keyboard focus in _NET_ACTIVE_WINDOW. Every wait is bounded.
set -euo pipefail

hintro=${1:?usage: xwayland.sh PATH/TO/hintro [STARTS]}
starts=${2:-20}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_run
xvfb= weston= app=
end_run() { end_processes $app $weston $xvfb; }
need Xwayland xwayland
need xdotool xdotool
for tool in xwininfo xprop; do need "$tool" x11-utils; done

start_x_server
unset QT_QPA_PLATFORM
start_weston "hintro-e2e-$$" x11-backend.so --use-pixman --xwayland --width=1024 --height=768
wait_until 15 grep -q 'xserver listening on display' "$tmp/weston.log" ||
    fail "weston started no XWayland: $(cat "$tmp/weston.log")"
export DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$tmp/weston.log" | head -n 1)
export WAYLAND_DISPLAY=hintro-e2e-$$ DBUS_SESSION_BUS_ADDRESS=disabled:

# The program's window topmost among the frames weston stacks, in hex as xwininfo names it.
topmost() { xwininfo -root -tree | awk '/^        0x/ && /"hintro"\)/ { print $1; exit }'; }
hex() { printf '0x%x' "$1"; }
front_and_active() {
    [[ $(topmost) == $(hex "$1") ]] &&
        [[ $(xprop -root -notype _NET_ACTIVE_WINDOW | sed 's/.*# //') == $(hex "$1") ]]
}

for (( run = 1; run <= starts; run++ )); do
    "$hintro" >"$tmp/hintro.log" 2>&1 &
    app=$!
    wait_until 20 visible "$about_name" || fail "start $run: the About window did not show"
    about=$(window_of "$about_name")
    wait_until 5 front_and_active "$about" ||
        fail "start $run: the About window is not in front with the focus; in front: $(topmost)," \
             "active: $(xprop -root -notype _NET_ACTIVE_WINDOW), About: $(hex "$about")"
    kill "$app"
    wait "$app" 2>/dev/null || true
    app=
    expect_quiet_program
done
echo "xwayland: the About window was in front with the focus in $starts of $starts starts"

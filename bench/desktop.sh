# Shared by the bench scripts: a private X server with no window manager, on a plain desktop.
# Sourced with $me set to the script's name for its messages; sets $tmp (removed on exit),
# $xvfb and DISPLAY.
fail() { echo "$me: $*" >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/../tests/support/xserver.sh"

tmp=$(mktemp -d)
xvfb=
cleanup() {
    stop_x_server
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

start_x_server
export DBUS_SESSION_BUS_ADDRESS=disabled:

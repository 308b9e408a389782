#!/usr/bin/env bash
# hintro on a Wayland compositor with no X server (QT_QPA_PLATFORM=wayland): the compositor
# places the windows, but the About window is a child of the main window's toplevel, so it
# stands in front of it; the protocol the program sends (WAYLAND_DEBUG) shows that relation.
#
#   tests/e2e/wayland.sh PATH/TO/hintro
#
# weston's headless backend, with its own socket and runtime folder. Every wait is bounded.
set -euo pipefail

hintro=${1:?usage: wayland.sh PATH/TO/hintro}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_run
weston= app=
end_run() { end_processes $app $weston; }

mkdir -m 700 "$tmp/runtime"
export XDG_RUNTIME_DIR=$tmp/runtime
start_weston hintro-e2e headless-backend.so

env -u DISPLAY WAYLAND_DISPLAY=hintro-e2e QT_QPA_PLATFORM=wayland DBUS_SESSION_BUS_ADDRESS=disabled: \
    WAYLAND_DEBUG=1 "$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!
# "N" of the toplevel xdg_toplevel@N titled TITLE.
toplevel() { sed -n "s/.*-> xdg_toplevel@\([0-9]*\)\.set_title(\"$1\")/\1/p" "$tmp/hintro.log" | head -n 1; }
titled() { [[ -n $(toplevel "$1") ]]; }
wait_until 10 titled "About Hintro! v1\.1" || fail "no About window: $(grep -v '^\[' "$tmp/hintro.log" | head -n 5)"
main=$(toplevel "Hintro! v1\.1")
about=$(toplevel "About Hintro! v1\.1")
[[ -n $main ]] || fail "no main window before the About window"
grep -q -- "-> xdg_toplevel@$about\.set_parent(xdg_toplevel@$main)" "$tmp/hintro.log" ||
    fail "the About window (xdg_toplevel@$about) is no child of the main window (xdg_toplevel@$main)"
grep -q -- "-> xdg_toplevel@$main\.set_parent" "$tmp/hintro.log" && fail "the main window is a child of another window"
running || fail "the program ended on Wayland"
expect_quiet_program '^\[[0-9. ]+\] '    # the protocol, as WAYLAND_DEBUG shows it
echo "wayland: the About window is a child of the main window"

# Shared by the bench scripts: a private X server with no window manager, on a plain desktop.
# Sourced with $me set to the script's name for its messages; sets $tmp (removed on exit),
# $xvfb and DISPLAY.
command -v Xvfb >/dev/null || { echo "$me: Xvfb is missing (run scripts/install-deps)" >&2; exit 2; }

tmp=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Without -noreset the server would reset each time a measured program leaves.
Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do grep -q '[0-9]' "$tmp/display" 2>/dev/null && break; sleep 0.1; done
grep -q '[0-9]' "$tmp/display" || { echo "$me: Xvfb did not start" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
mkdir -m 700 "$tmp/runtime" "$tmp/config"
export DISPLAY=:$(head -n 1 "$tmp/display")
export DBUS_SESSION_BUS_ADDRESS=disabled: XDG_RUNTIME_DIR=$tmp/runtime XDG_CONFIG_HOME=$tmp/config
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI QT_STYLE_OVERRIDE
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_SESSION_DESKTOP KDE_FULL_SESSION

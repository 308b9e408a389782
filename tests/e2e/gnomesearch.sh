#!/usr/bin/env bash
# The desktop's search with a real client: GNOME Shell on its headless Wayland backend (no X
# server), on a session bus whose service folders are the installed tree's and a stand-in system
# bus with logind's interface (python3-dbusmock). What the user types goes into the overview's
# search entry; the shell finds the provider by its key file, the bus starts the service, the
# overview shows its result, and Enter opens the title's document in the viewer.
#
#   tests/e2e/gnomesearch.sh CMAKE BUILD-DIR
#
# The shell's script interface (Eval) is opened by a one-line extension that turns on its unsafe
# mode, read from a settings key file of the test's own. Every wait is bounded.
set -euo pipefail

cmake=${1:?usage: gnomesearch.sh CMAKE BUILD-DIR}
build=${2:?usage: gnomesearch.sh CMAKE BUILD-DIR}

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
begin_run
shell= system_bus= session_bus= logind= monitor=
end_run() { end_processes $shell $monitor $logind $session_bus $system_bus; }
on_failure() {
    echo "--- the shell said:"; grep -v '^$' "$tmp/shell.log" 2>/dev/null | tail -n 20 || true
    echo "--- the session bus and what it started said:"; tail -n 20 "$tmp/session.log" 2>/dev/null | cat -v || true
}
need gnome-shell gnome-shell
need dbus-daemon dbus-daemon
need dbus-monitor dbus-bin
need gdbus libglib2.0-bin
/usr/bin/python3 -c "import dbusmock" 2>/dev/null || fail "python3-dbusmock is missing: install the Debian package python3-dbusmock (scripts/install-deps installs it)"

prefix="$tmp/My Apps/it's café/usr"     # a space, a quote and a letter beyond ASCII, as a user's may have
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || fail "cmake --install: $(cat "$tmp/install.log")"
# The names the shell knows the provider by, as its installed file gives them.
provider_file=$(echo "$prefix"/share/gnome-shell/search-providers/*.ini)
[[ -f $provider_file ]] || fail "the install holds no one search provider file: $provider_file"
bus_name=$(sed -n 's/^BusName=//p' "$provider_file")
desktop_id=$(sed -n 's/^DesktopId=//p' "$provider_file")
mkdir -m 700 "$tmp/runtime"
mkdir -p "$tmp/home" "$tmp/bin" "$tmp/drive_c/hintro"
printf 'Act 1\r\nTake the tube left of the Warp\r\nZone past the falls.\r\n' >"$tmp/drive_c/hintro/cdsonic.txt"
add_viewer "$tmp/bin/notepad.exe"
extension=$tmp/data/gnome-shell/extensions/unsafe@hintro.test
mkdir -p "$extension" "$tmp/config/glib-2.0/settings"
echo '{"uuid": "unsafe@hintro.test", "name": "unsafe", "description": "the test drives the shell", "shell-version": ["43"]}' \
    >"$extension/metadata.json"
echo 'function init() { return { enable() { global.context.unsafe_mode = true; }, disable() {} }; }' >"$extension/extension.js"
printf "[org/gnome/shell]\nenabled-extensions=['unsafe@hintro.test']\nwelcome-dialog-last-shown-version='999'\n" \
    >"$tmp/config/glib-2.0/settings/keyfile"

unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
export HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config
export XDG_CACHE_HOME=$tmp/cache XDG_DATA_DIRS=$prefix/share:/usr/share GSETTINGS_BACKEND=keyfile
export PATH=$tmp/bin:$prefix/bin:$PATH HINTRO_DRIVE_C=$tmp/drive_c

start_bus() {   # NAME: a bus of the session kind, its address in $tmp/NAME
    dbus-daemon --session --nofork --print-address=3 3>"$tmp/$1" >"$tmp/$1.log" 2>&1 &
    wait_until 10 grep -q 'unix:' "$tmp/$1" || fail "the $1 bus did not start: $(cat "$tmp/$1.log")"
}
start_bus system; system_bus=$!
export DBUS_SYSTEM_BUS_ADDRESS=$(head -n 1 "$tmp/system")
/usr/bin/python3 -m dbusmock --system --template logind >"$tmp/logind.log" 2>&1 &
logind=$!
start_bus session; session_bus=$!
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/session")
wait_until 10 dbus-send --system --print-reply --dest=org.freedesktop.login1 /org/freedesktop/login1 \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || fail "no stand-in logind: $(cat "$tmp/logind.log")"
dbus-monitor --session "destination='$bus_name'" "sender='$bus_name'" \
    >"$tmp/monitor.log" 2>&1 &
monitor=$!

gnome-shell --headless --wayland --no-x11 --virtual-monitor 1024x768 >"$tmp/shell.log" 2>&1 &
shell=$!
shell_eval() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell --method org.gnome.Shell.Eval "$1" 2>&1
}
wait_until 60 eval 'shell_eval 1 | grep -q "^(true,"' || fail "GNOME Shell did not start, or its Eval stayed closed"
! grep -q 'Ignoring search provider.*hintro' "$tmp/shell.log" || fail "the shell ignores the search provider"

results='Main.overview._overview.controls._searchController._searchResults'
ours="$results._providers.find(p => p.id === '$desktop_id')"
shell_eval 'Main.overview.show(); "shown"' >/dev/null
wait_until 10 eval 'shell_eval "Main.overview.visible" | grep -q true' || fail "the overview did not show"
shell_eval 'Main.overview.searchEntry.set_text("son cd"); "typed"' >/dev/null
shown() {   # what the overview shows of the provider's results: "ID: NAME, DESCRIPTION" each
    shell_eval "const p = $ours; p ? Object.values(p.display._resultDisplays).map(r => r.metaInfo.id + ': ' + r.metaInfo.name + ', ' + r.metaInfo.description).join('; ') : 'no provider'" |
        sed "s/^(true, '\"\(.*\)\"')\$/\1/"
}
# Opens the overview again after an activation closed it, and types TEXT until what it shows of
# hintro matches PATTERN (grep -E): on a busy machine the shell, still closing the overview,
# may let the typing go, so it is typed again, five times at most.
search_again() {   # TEXT PATTERN
    local text=$1 pattern=$2 attempt
    for attempt in 1 2 3 4 5; do
        shell_eval 'Main.overview.show(); "shown"' >/dev/null
        wait_until 10 eval 'shell_eval "Main.overview.visible" | grep -q true' || fail "the overview did not show again"
        shell_eval "Main.overview.searchEntry.set_text(''); Main.overview.searchEntry.set_text('$text'); Main.overview.searchEntry.grab_key_focus(); 'typed'" >/dev/null
        wait_until 3 eval 'shown | grep -qE "$pattern"' && return 0
    done
    return 1
}
wait_until 15 eval 'shown | grep -q "Sega CD/Sonic CD"' || fail "the overview shows no result of hintro: $(shown)"
[[ $(shown) == "Sega CD/Sonic CD: Sonic CD, Sega CD" ]] || fail "the overview shows $(shown)"
echo "typed \"son cd\"; the overview shows: $(shown)"

shell_eval "$results.activateDefault(); 'entered'" >/dev/null
wait_until 10 test -s "$tmp/bin/notepad.exe.runs" || fail "Enter opened nothing; the bus saw: $(grep -o 'member=[A-Za-z]*' "$tmp/monitor.log" | sort | uniq -c | tr '\n' ' ')"
opened=$(viewer_starts "$tmp/bin/notepad.exe")
[[ $opened == "1 $tmp/drive_c/hintro/cdsonic.txt" ]] || fail "Enter opened: $opened"
echo "Enter opened notepad.exe on ${opened#1 }"
for call in GetInitialResultSet GetResultMetas ActivateResult; do
    grep -q "member=$call" "$tmp/monitor.log" || fail "the shell never called $call"
done
# What the service and the hintro it started printed went to the session bus's log.
said=$(grep -E '^(hintro|hintro-search-provider): ' "$tmp/session.log" || true)
[[ -z $said ]] || fail "the search service or hintro printed: $said"

# --- Enter pressed as a key, on a keyboard of the shell's own: the time of the press reaches the
# viewer as its start-up notice.
search_again "son cd" "Sega CD/Sonic CD" || fail "the overview shows no result of hintro: $(shown)"
: >"$tmp/bin/notepad.exe.runs"
press_enter='const { Clutter, GLib } = imports.gi;
const keyboard = Clutter.get_default_backend().get_default_seat().create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
const now = GLib.get_monotonic_time();
keyboard.notify_keyval(now, Clutter.KEY_Return, Clutter.KeyState.PRESSED);
keyboard.notify_keyval(now + 20000, Clutter.KEY_Return, Clutter.KeyState.RELEASED); "pressed"'
default_is() { shell_eval "const d = $results._defaultResult; d ? d.metaInfo.id : 'none'" | grep -qF "$1"; }
wait_until 10 default_is "Sega CD/Sonic CD" || fail "Sonic CD is not the result Enter opens"
shell_eval "$press_enter" >/dev/null
wait_until 10 test -s "$tmp/bin/notepad.exe.runs" || fail "Enter pressed as a key opened nothing"
notice=$(grep '^DESKTOP_STARTUP_ID=' "$tmp/bin/notepad.exe.env" || true)
[[ $notice =~ ^DESKTOP_STARTUP_ID=hintro-search-provider-[0-9]+-[0-9]+_TIME[1-9][0-9]*$ ]] ||
    fail "the viewer's start-up notice is '$notice'"
echo "Enter pressed as a key; the viewer got $notice"

# --- Words of a hint, not of a title: the title shows with the line that holds them, and
# Enter opens it.
search_again "warp zone" "Sega CD/Sonic CD" || fail "the overview shows for warp zone: $(shown)"
found=$(shown)
[[ $found == "Sega CD/Sonic CD: Sonic CD, Sega CD — Take the tube left of the Warp" ]] ||
    fail "the overview shows for warp zone: $found"
: >"$tmp/bin/notepad.exe.runs"
shell_eval "$results.activateDefault(); 'entered'" >/dev/null
wait_until 10 test -s "$tmp/bin/notepad.exe.runs" || fail "Enter on the line found opened nothing"
opened=$(viewer_starts "$tmp/bin/notepad.exe")
[[ $opened == "1 $tmp/drive_c/hintro/cdsonic.txt" ]] || fail "Enter on the line found opened: $opened"
echo "typed \"warp zone\"; the overview shows: $found; Enter opened ${opened#1 }"

# --- A title whose document is missing, with xdg-open standing in for the viewer: Enter is
# answered by the shell's own notification, in the words of the window's box.
rm "$tmp/bin/notepad.exe"
add_viewer "$tmp/bin/xdg-open"
notices() {   # each notification the shell's message tray holds: "SOURCE: TITLE | BODY"
    shell_eval "Main.messageTray.getSources().map(s => s.notifications.map(n => s.title + ': ' + n.title + ' | ' + n.bannerBodyText).join('; ')).join('; ')" |
        sed "s/^(true, '\"\(.*\)\"')\$/\1/"
}
search_again "solitaire" "^Windows/Solitaire: Solitaire, Windows — no document installed$" ||
    fail "the overview shows for solitaire: $(shown)"
shell_eval "$results.activateDefault(); 'entered'" >/dev/null
wait_until 10 eval 'notices | grep -q Solitaire' || fail "Enter on Solitaire brought no notification: $(notices); the service said: $(grep hintro "$tmp/session.log")"
said=$(notices | sed 's/; /\n/g' | grep -F 'Solitaire (Windows)')
missing='Cannot find the document c:\\\\hintro\\\\solitare.txt'
[[ $said == *"Solitaire (Windows) | "*"$missing"*"goes into the folder $tmp/drive_c/hintro."* ]] ||
    fail "the notification for Solitaire says: $said"
[[ ! -s "$tmp/bin/xdg-open.runs" ]] || fail "a missing document was handed to xdg-open"
echo "Enter on Solitaire, whose document is missing; the shell notified: $said"

# --- The provider's own row, clicked: the window is started with what was typed. hintro is a
# stand-in here that notes how it was started (the shell gives the search service no display).
add_viewer "$prefix/bin/hintro"
search_again "son cd" "Sega CD/Sonic CD" || fail "the overview shows no result of hintro: $(shown)"
shell_eval "$ours.display.providerInfo.emit('clicked', 1); 'clicked'" >/dev/null
wait_until 10 test -s "$prefix/bin/hintro.runs" || fail "the provider's row started nothing"
launched=$(viewer_starts "$prefix/bin/hintro")
[[ $launched == "4 --find -- son cd" ]] || fail "the provider's row started hintro as: $launched"
notice=$(grep '^DESKTOP_STARTUP_ID=' "$prefix/bin/hintro.env" || true)
echo "the provider's row started hintro ${launched#4 }${notice:+, with $notice}"
echo "PASS: GNOME Shell found, showed and opened Sonic CD through the search provider, and told why Solitaire cannot open"

#!/usr/bin/env bash
# Checks the desktop integration: the desktop entry and the metainfo validate, and an install
# into a fresh prefix holds the program, its entry, its icon (at 32 pixels, and at 48, 64 and 128
# as the 32-pixel picture with each pixel a sharp block), its metainfo, its manual page and its
# licence, and nothing else (Debian's copyright file and changelog are the .deb's alone);
# the desktop's search files name the bus name and object the installed service answers on,
# started by the session bus from a prefix with a space, a quote and a non-ASCII letter; make
# install and make uninstall put the same tree into a prefix and take it out again.
#
#   packaging/check-install.sh CMAKE BUILD-DIR APPLICATION-ID ICON
set -euo pipefail

usage="usage: check-install.sh CMAKE BUILD-DIR APPLICATION-ID ICON"
cmake=${1:?$usage}
build=${2:?$usage}
id=${3:?$usage}
icon=${4:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
for tool in desktop-file-validate appstreamcli file readelf convert compare dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps test)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A prefix as a user's may be: a space, a quote and a letter beyond ASCII.
prefix="$tmp/My Apps/it's café/usr"
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "cmake --install failed"; exit 1; }
entry=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
# Hints and warnings count too: a clean entry prints nothing.
out=$(desktop-file-validate "$entry" 2>&1) && [[ -z $out ]] || fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --strict --pedantic "$metainfo" 2>&1) || fail "appstreamcli validate: $out"

expected="bin/hintro
libexec/hintro/hintro-search-provider
share/applications/$id.desktop
share/dbus-1/services/$id.SearchProvider.service
share/doc/hintro/LICENSE
share/gnome-shell/search-providers/$id.search-provider.ini
share/icons/hicolor/128x128/apps/$icon.png
share/icons/hicolor/32x32/apps/$icon.png
share/icons/hicolor/48x48/apps/$icon.png
share/icons/hicolor/64x64/apps/$icon.png
share/krunner/dbusplugins/$id.desktop
share/man/man1/hintro.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "the install tree holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"

[[ -x $prefix/bin/hintro ]] || fail "bin/hintro is not executable"
# An installed binary must not look for libraries in the build tree.
runpath=$(readelf -d "$prefix/bin/hintro" 2>/dev/null | grep -E 'RPATH|RUNPATH' || true)
[[ -z $runpath ]] || fail "bin/hintro keeps a library path: $runpath"
icons=$prefix/share/icons/hicolor
for size in 32 48 64 128; do
    kind=$(file -b "$icons/${size}x$size/apps/$icon.png" 2>/dev/null || true)
    [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "the $size-pixel icon is '$kind', expected a $size x $size PNG with transparency"
done
# Each larger icon is the 32-pixel one point-sampled, as ImageMagick's -sample does it: not one
# pixel blended or moved.
for size in 48 64 128; do
    convert "$icons/32x32/apps/$icon.png" -sample "${size}x$size" "$tmp/sampled-$size.png"
    differ=$(compare -metric AE "$tmp/sampled-$size.png" "$icons/${size}x$size/apps/$icon.png" null: 2>&1 || true)
    [[ $differ == 0 ]] || fail "the $size-pixel icon differs from the 32-pixel one point-sampled in $differ pixels"
done

# The entry starts the installed program, finds the installed icon, and names the window class
# the program's windows carry, so a desktop groups them under it.
key() { sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$1=//p" "$entry"; }   # of the entry, not of its actions
[[ $(key Exec) == hintro && -x $prefix/bin/$(key Exec) ]] || fail "Exec=$(key Exec) is not the installed program"
[[ $(key Icon) == "$icon" && -f $icons/32x32/apps/$(key Icon).png ]] || fail "Icon=$(key Icon) is not the installed icon"
action=$(sed -n '/^\[Desktop Action Vocabulary\]/,/^\[/ s/^Exec=//p' "$entry")
[[ $action == "hintro --vocabulary" ]] || fail "the Vocabulary action runs '$action', expected hintro --vocabulary"
[[ $(key StartupWMClass) == hintro ]] || fail "StartupWMClass=$(key StartupWMClass), expected hintro"

# The desktop's search: the shell's file, the runner's plugin file, the bus's service file and the
# metainfo name one bus name and one object, and the shell's and the runner's the entry and the
# icon, each read back from the installed file.
value() { sed -n "s/^$2=//p" "$1"; }   # FILE KEY
ini=$prefix/share/gnome-shell/search-providers/$id.search-provider.ini
plugin=$prefix/share/krunner/dbusplugins/$id.desktop
service=$prefix/share/dbus-1/services/$id.SearchProvider.service
bus_name=$(value "$ini" BusName)
object=$(value "$ini" ObjectPath)
[[ $bus_name == "$id".* && $object == /* ]] || fail "the shell's file names bus name '$bus_name' and object '$object'"
[[ $(value "$ini" DesktopId) == "$id.desktop" ]] || fail "the shell's file names the entry '$(value "$ini" DesktopId)'"
[[ $(value "$plugin" X-Plasma-DBusRunner-Service) == "$bus_name" ]] ||
    fail "the runner's plugin file names bus name '$(value "$plugin" X-Plasma-DBusRunner-Service)', the shell's '$bus_name'"
[[ $(value "$plugin" X-Plasma-DBusRunner-Path) == "$object" ]] ||
    fail "the runner's plugin file names object '$(value "$plugin" X-Plasma-DBusRunner-Path)', the shell's '$object'"
[[ $(value "$plugin" X-KDE-PluginInfo-Name) == "$id" ]] || fail "the runner's plugin is named '$(value "$plugin" X-KDE-PluginInfo-Name)'"
[[ $(value "$plugin" Icon) == "$icon" ]] || fail "the runner's plugin shows the icon '$(value "$plugin" Icon)'"
# A runner that is off by default finds nothing until the user turns it on in the settings: each
# key that says whether it is on by default (KF5's, KF6's) says it is.
enabled=$(grep -E '^[A-Za-z0-9-]*EnabledByDefault=' "$plugin" || true)
[[ -n $enabled && -z $(grep -vx '[A-Za-z0-9-]*EnabledByDefault=true' <<<"$enabled") ]] ||
    fail "the runner's plugin file is not on by default: ${enabled:-no EnabledByDefault key}"
[[ $(value "$service" Name) == "$bus_name" ]] || fail "the service file names bus name '$(value "$service" Name)', the shell's '$bus_name'"
grep -qxF "    <dbus type=\"user\">$bus_name</dbus>" "$metainfo" || fail "the metainfo names another bus name"
grep -qxF "  <id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
program=$prefix/libexec/hintro/hintro-search-provider
readelf -d "$program" | grep -qE 'RPATH|RUNPATH' && fail "libexec/hintro/hintro-search-provider keeps a library path"
readelf -d "$program" | grep -qE 'NEEDED.*(Gui|Widgets|xcb|X11|wayland)' &&
    fail "libexec/hintro/hintro-search-provider links a display library: $(readelf -d "$program" | grep NEEDED)"
# A session bus that finds services in this prefix starts the installed service through its
# service file's Exec= line, and the service answers on the bus name and object the shell's file
# names.
mkdir "$tmp/home"
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/data" XDG_DATA_DIRS="$prefix/share" \
    HINTRO_DRIVE_C="$tmp/drive_c" dbus-daemon --session --nofork --print-address=3 3>"$tmp/bus.address" >"$tmp/bus.log" 2>&1 &
bus=$!
trap 'kill $bus 2>/dev/null || true; wait $bus 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 200); do grep -q unix: "$tmp/bus.address" && break; sleep 0.05; done
answer=$(DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$tmp/bus.address") timeout 30 dbus-send --session --print-reply \
    --reply-timeout=20000 --dest="$bus_name" "$object" org.gnome.Shell.SearchProvider2.GetInitialResultSet \
    array:string:solitaire 2>&1) || true
[[ $answer == *'string "Windows/Solitaire"'* ]] ||
    fail "the session bus did not start the search service installed in '$prefix' (Exec=$(value "$service" Exec)): $answer $(cat "$tmp/bus.log")"
# The metainfo's launchable names the installed entry, and its binary the installed program.
out=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"

# make install puts that same tree under PREFIX (/usr/local unless told) inside DESTDIR, and
# make uninstall takes it away again, leaving another program's file in the same folders.
# The build is done, so make is told not to redo it.
run_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$here/.." -o build \
        BUILD="$build" "$@" >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make $* failed"; }
}
for into in "" /opt/games "/opt/My Apps/it's café"; do
    where=${into:-/usr/local}
    dest=$tmp/dest${where//\//_}
    mkdir -p "$dest$where/share/man/man1"
    echo other >"$dest$where/share/man/man1/other.1.gz"
    run_make install DESTDIR="$dest" ${into:+PREFIX="$into"}
    staged=$(cd "$dest$where" && find . -type f -o -type l | sed 's|^\./||' |
        { grep -vx share/man/man1/other.1.gz || true; } | LC_ALL=C sort)
    [[ $staged == "$expected" ]] ||
        fail "make install into $where holds:"$'\n'"$staged"$'\n'"expected:"$'\n'"$expected"
    run_make uninstall DESTDIR="$dest" ${into:+PREFIX="$into"}
    left=$(cd "$dest" && find . -type f -o -type l | sed 's|^\./||')
    [[ $left == "${where#/}/share/man/man1/other.1.gz" ]] ||
        fail "after make uninstall from $where there are left:"$'\n'"$left"
    [[ ! -e $dest$where/share/doc/hintro ]] || fail "make uninstall leaves $where/share/doc/hintro"
done

# Into a prefix of its own (no DESTDIR), make uninstall also takes away the folders make install
# made, and no other: here bin/ was there and empty, share/man/man1/ held another program's page.
plain=$tmp/plain
mkdir -p "$plain/bin" "$plain/share/man/man1"
echo other >"$plain/share/man/man1/other.1.gz"
before=$(cd "$plain" && find . -type d | LC_ALL=C sort)
run_make install PREFIX="$plain"
run_make install PREFIX="$plain"          # again, over the first: it made nothing more
[[ -s $plain/libexec/hintro/folders-made ]] || fail "make install noted no folder it made"
run_make uninstall PREFIX="$plain"
after=$(cd "$plain" && find . -type d | LC_ALL=C sort)
[[ $after == "$before" ]] ||
    fail "after make install and make uninstall in a prefix of its own the folders are:"$'\n'"$after"$'\n'"expected:"$'\n'"$before"
[[ $(cd "$plain" && find . -type f) == ./share/man/man1/other.1.gz ]] ||
    fail "after make uninstall the prefix holds: $(cd "$plain" && find . -type f)"

if (( failures )); then exit 1; fi
echo "install tree: all checks passed"

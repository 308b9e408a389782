#!/usr/bin/env bash
# Checks the desktop integration: the desktop entry and the metainfo validate, and an install
# into a fresh prefix holds the program, its entry, its icon (at 32 pixels, and at 48, 64 and 128
# as the 32-pixel picture with each pixel a sharp block), its metainfo, its manual page and its
# licence, and nothing else (Debian's copyright file and changelog are the .deb's alone);
# make install and make uninstall put the same tree into a prefix and take it out again.
#
#   packaging/check-install.sh CMAKE BUILD-DIR
set -euo pipefail

cmake=${1:?usage: check-install.sh CMAKE BUILD-DIR}
build=${2:?usage: check-install.sh CMAKE BUILD-DIR}
here=$(cd "$(dirname "$0")" && pwd)
for tool in desktop-file-validate appstreamcli file readelf convert compare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps test)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Hints and warnings count too: a clean entry prints nothing.
out=$(desktop-file-validate "$here/org.quindral.hintro.desktop" 2>&1) && [[ -z $out ]] ||
    fail "desktop-file-validate: $out"
out=$(appstreamcli validate --no-net --strict --pedantic "$here/org.quindral.hintro.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate: $out"

"$cmake" --install "$build" --prefix "$tmp/usr" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; fail "cmake --install failed"; exit 1; }
prefix=$tmp/usr
expected="bin/hintro
libexec/hintro/hintro-search-provider
share/applications/org.quindral.hintro.desktop
share/dbus-1/services/org.quindral.hintro.SearchProvider.service
share/doc/hintro/LICENSE
share/gnome-shell/search-providers/org.quindral.hintro.search-provider.ini
share/icons/hicolor/128x128/apps/hintro.png
share/icons/hicolor/32x32/apps/hintro.png
share/icons/hicolor/48x48/apps/hintro.png
share/icons/hicolor/64x64/apps/hintro.png
share/krunner/dbusplugins/org.quindral.hintro.desktop
share/man/man1/hintro.1.gz
share/metainfo/org.quindral.hintro.metainfo.xml"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[[ $actual == "$expected" ]] || fail "the install tree holds:"$'\n'"$actual"$'\n'"expected:"$'\n'"$expected"

[[ -x $prefix/bin/hintro ]] || fail "bin/hintro is not executable"
# An installed binary must not look for libraries in the build tree.
runpath=$(readelf -d "$prefix/bin/hintro" 2>/dev/null | grep -E 'RPATH|RUNPATH' || true)
[[ -z $runpath ]] || fail "bin/hintro keeps a library path: $runpath"
icons=$prefix/share/icons/hicolor
for size in 32 48 64 128; do
    kind=$(file -b "$icons/${size}x$size/apps/hintro.png" 2>/dev/null || true)
    [[ $kind == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
        fail "the $size-pixel icon is '$kind', expected a $size x $size PNG with transparency"
done
# Each larger icon is the 32-pixel one point-sampled, as ImageMagick's -sample does it: not one
# pixel blended or moved.
for size in 48 64 128; do
    convert "$icons/32x32/apps/hintro.png" -sample "${size}x$size" "$tmp/sampled-$size.png"
    differ=$(compare -metric AE "$tmp/sampled-$size.png" "$icons/${size}x$size/apps/hintro.png" null: 2>&1 || true)
    [[ $differ == 0 ]] || fail "the $size-pixel icon differs from the 32-pixel one point-sampled in $differ pixels"
done

# The entry starts the installed program, finds the installed icon, and names the window class
# the program's windows carry, so a desktop groups them under it.
entry=$prefix/share/applications/org.quindral.hintro.desktop
key() { sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$1=//p" "$entry"; }   # of the entry, not of its actions
[[ $(key Exec) == hintro && -x $prefix/bin/$(key Exec) ]] || fail "Exec=$(key Exec) is not the installed program"
[[ -f $prefix/share/icons/hicolor/32x32/apps/$(key Icon).png ]] || fail "Icon=$(key Icon) is not installed"
action=$(sed -n '/^\[Desktop Action Vocabulary\]/,/^\[/ s/^Exec=//p' "$entry")
[[ $action == "hintro --vocabulary" ]] || fail "the Vocabulary action runs '$action', expected hintro --vocabulary"
[[ $(key StartupWMClass) == hintro ]] || fail "StartupWMClass=$(key StartupWMClass), expected hintro"
# The session bus starts the installed search service, and the shell's and the runner's files
# name the bus name and object it serves and the installed entry.
service=$prefix/share/dbus-1/services/org.quindral.hintro.SearchProvider.service
[[ $(sed -n 's/^Exec=//p' "$service") == "$prefix/libexec/hintro/hintro-search-provider" ]] ||
    fail "the bus's service file starts $(sed -n 's/^Exec=//p' "$service"), not the installed search service"
[[ $(sed -n 's/^Name=//p' "$service") == org.quindral.hintro.SearchProvider ]] || fail "the service file names another bus name"
readelf -d "$prefix/libexec/hintro/hintro-search-provider" | grep -qE 'RPATH|RUNPATH' &&
    fail "libexec/hintro/hintro-search-provider keeps a library path"
readelf -d "$prefix/libexec/hintro/hintro-search-provider" | grep -qE 'NEEDED.*(Gui|Widgets|xcb|X11|wayland)' &&
    fail "libexec/hintro/hintro-search-provider links a display library: $(readelf -d "$prefix/libexec/hintro/hintro-search-provider" | grep NEEDED)"
ini=$prefix/share/gnome-shell/search-providers/org.quindral.hintro.search-provider.ini
[[ -f $prefix/share/applications/$(sed -n 's/^DesktopId=//p' "$ini") ]] || fail "the search provider's DesktopId is not the installed entry"
for file in "$ini" "$prefix/share/krunner/dbusplugins/org.quindral.hintro.desktop"; do
    grep -qx 'BusName=org.quindral.hintro.SearchProvider\|X-Plasma-DBusRunner-Service=org.quindral.hintro.SearchProvider' "$file" ||
        fail "$file names another bus name"
    grep -qx 'ObjectPath=/org/quindral/hintro/SearchProvider\|X-Plasma-DBusRunner-Path=/org/quindral/hintro/SearchProvider' "$file" ||
        fail "$file names another object"
done
# The metainfo's launchable names the installed entry, and its binary the installed program.
out=$(appstreamcli validate-tree --no-net --strict "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"

# make install puts that same tree under PREFIX (/usr/local unless told) inside DESTDIR, and
# make uninstall takes it away again, leaving another program's file in the same folders.
# The build is done, so make is told not to redo it.
run_make() {
    env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$here/.." -o build \
        BUILD="$build" "$@" >"$tmp/make.log" 2>&1 || { cat "$tmp/make.log"; fail "make $* failed"; }
}
for into in "" /opt/games; do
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

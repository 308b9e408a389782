#!/usr/bin/env bash
# Installs the .deb with its dependencies, and no recommended package, into a minimal Debian 12
# made by debootstrap from the configured apt mirror, and checks what a fresh install gives:
# xdg-open is there to open documents, fontconfig's "Sans Serif" (the toolkit's default font)
# is a proportional face, the program starts far enough to print its version, and a purge takes
# it all away again. Needs root, for debootstrap and chroot; takes about a minute.
#
#   packaging/check-chroot.sh DEB
set -euo pipefail

deb=${1:?usage: check-chroot.sh DEB}
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
if [[ $(id -u) -ne 0 ]]; then exec sudo "$0" "$deb"; fi
for tool in debootstrap chroot dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps package)"; exit 1; }
done
started=$SECONDS
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The mirror apt uses for bookworm here: the first URI of a deb822 paragraph of Types deb that
# names the suite bookworm, or the first such sources.list line.
bookworm_mirror() {
    local line types= suites= uris=
    while IFS= read -r line; do
        case $line in
        Types:*) types=" ${line#Types:} " ;;
        Suites:*) suites=" ${line#Suites:} " ;;
        URIs:*) read -r uris _ <<<"${line#URIs:}" ;;
        "")
            if [[ $types == *" deb "* && $suites == *" bookworm "* && -n $uris ]]; then
                echo "$uris"
                return
            fi
            types= suites= uris= ;;
        esac
    done < <(for f in /etc/apt/sources.list.d/*.sources; do [[ -f $f ]] && cat "$f" && echo; done)
    sed -n 's/^deb \(\[[^]]*\] *\)\{0,1\}\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n 1
}
mirror=${HINTRO_MIRROR:-$(bookworm_mirror)}
[[ -n $mirror ]] || { echo "FAIL: no bookworm mirror in /etc/apt/sources.list*; set HINTRO_MIRROR"; exit 1; }

root=$(mktemp -d)
chmod 755 "$root"    # apt's download user must reach the chroot's files
# No file system is mounted inside, so removing the tree removes only the tree.
trap 'rm -rf --one-file-system "$root"' EXIT
echo "debootstrap --variant=minbase bookworm from $mirror:"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -n 20 "$root.log"; rm -f "$root.log"; echo "FAIL: debootstrap"; exit 1; }
rm -f "$root.log"
echo "  made in $((SECONDS - started)) s"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"; }

cp "$deb" "$root/tmp/hintro.deb"
mark=$SECONDS
if in_root apt-get install -y -q --no-install-recommends /tmp/hintro.deb >"$root/tmp/install.log" 2>&1; then
    echo "  $(grep -c '^Setting up' "$root/tmp/install.log") packages installed with $(basename "$deb") in $((SECONDS - mark)) s"
else
    tail -n 30 "$root/tmp/install.log"
    fail "apt-get install $(basename "$deb") in the chroot"
fi

if (( failures == 0 )); then
    in_root sh -c 'command -v xdg-open' >/dev/null || fail "a fresh install has no xdg-open"
    # fontconfig's spacing: 100 is monospace, 90 dual width; a proportional face has none.
    match=$(in_root fc-match -f '%{family[0]}|%{spacing}' 'Sans Serif' 2>&1) || fail "fc-match: $match"
    echo "  fc-match 'Sans Serif': ${match%|*}, spacing '${match#*|}'"
    [[ ${match#*|} == "" || ${match#*|} == 0 ]] || fail "the default font 'Sans Serif' is ${match%|*}, which is monospace"
    version=$(in_root hintro --version 2>&1) || fail "hintro --version in the chroot exits with $?: $version"
    [[ $version == "hintro "* ]] || fail "hintro --version in the chroot prints: $version"
    # The search service's libraries are there: with no session bus it says so and ends.
    search=$(in_root env DBUS_SESSION_BUS_ADDRESS=disabled: /usr/libexec/hintro/hintro-search-provider 2>&1) &&
        fail "the search service in the chroot ran with no session bus"
    [[ $search == "hintro-search-provider: no session bus"* ]] || fail "the search service in the chroot says: $search"

    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
    in_root apt-get purge -y -q hintro >"$root/tmp/purge.log" 2>&1 || { cat "$root/tmp/purge.log"; fail "apt-get purge hintro"; }
    while IFS= read -r file; do
        [[ -e $root$file ]] && fail "$file is left after purging hintro"
    done <<<"$files"
fi

echo "  the chroot check took $((SECONDS - started)) s"
if (( failures )); then exit 1; fi
echo "fresh install of $(basename "$deb") in a minimal Debian 12: all checks passed"

#!/usr/bin/env bash
# Checks the .deb as Debian's QA would: lintian (pedantic and experimental tags included)
# reports nothing; the package depends on the fonts the windows are measured for, on a
# proportional default font and on xdg-open; its version is its changelog's; its copyright file
# names the licence LICENSE holds and carries its text; its manual page renders; its binary
# passes hardening-check and keeps no .comment or .note section; appstreamcli compose makes a
# catalogue entry with icons from its tree; and the same source built again in another folder
# under umask 002 gives the same bytes, which lintian also passes.
#
#   packaging/check-package.sh SOURCE-DIR DEB [JOBS]
set -euo pipefail

usage="usage: check-package.sh SOURCE-DIR DEB [JOBS]"
source_dir=$(cd "${1:?$usage}" && pwd)
deb=${2:?$usage}
jobs=${3:-$(nproc)}
here=$(cd "$(dirname "$0")" && pwd)
for tool in lintian dpkg-deb dpkg-parsechangelog hardening-check readelf appstreamcli licensecheck sha256sum; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps package)"; exit 1; }
done
[[ -f $deb ]] || { echo "FAIL: no $deb (run make package)"; exit 1; }
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Every tag counts, down to pedantic ones; classification tags (C:) are not findings.
run_lintian() {
    echo "lintian -I -E --pedantic $1:"
    local status=0
    lintian -I -E --pedantic --fail-on error,warning,info,pedantic "$1" >"$tmp/lintian" 2>&1 || status=$?
    { grep -v '^running with root privileges' "$tmp/lintian" || true; } | sed 's/^/  /'
    (( status == 0 )) || fail "lintian exits with $status on $1"
}
run_lintian "$deb"

# Debian 12's fontconfig takes fonts-liberation alone for its font alternative, and then
# sans-serif is Liberation Mono: DejaVu Sans is what makes the toolkit's default font
# proportional. Without a notepad.exe of the user's, xdg-open is the viewer.
depends=$(dpkg-deb -f "$deb" Depends)
for package in fonts-liberation fonts-dejavu-core xdg-utils; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "the package does not depend on $package: $depends"
done

# The version is the changelog's top entry, whose entries each name a newer version than the
# one below; its part before the revision is the program's own.
changelog=$source_dir/packaging/changelog
version=$(dpkg-deb -f "$deb" Version)
[[ $version == "$(dpkg-parsechangelog -l "$changelog" -SVersion)" ]] ||
    fail "the package is $version, the changelog's top entry $(dpkg-parsechangelog -l "$changelog" -SVersion)"
newer=
while read -r older; do
    if [[ -n $newer ]] && ! dpkg --compare-versions "$newer" gt "$older"; then
        fail "the changelog's entry $newer stands above $older, which is not older"
    fi
    newer=$older
done < <(dpkg-parsechangelog -l "$changelog" --all --format rfc822 | sed -n 's/^Version: //p')

dpkg-deb -x "$deb" "$tmp/root"
program_version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$tmp/root/usr/bin/hintro" --version 2>&1) ||
    fail "the packaged hintro --version exits with $?: $program_version"
[[ $program_version == "hintro ${version%-*}" ]] ||
    fail "the package is $version, the program says '$program_version'"

# The copyright file in Debian's machine-readable form: its Files: * paragraph names the licence
# that licensecheck finds in LICENSE, with LICENSE's text, and LICENSE's copyright line.
copyright=$tmp/root/usr/share/doc/hintro/copyright
if [[ -f $copyright ]]; then
    files_paragraph=$(awk '/^Files: \*$/ { on = 1 } on && /^$/ { exit } on' "$copyright")
    named=$(sed -n 's/^License: //p' <<<"$files_paragraph")
    found=$(licensecheck --shortname-scheme=debian "$source_dir/LICENSE" | sed 's/^[^:]*: //')
    [[ -n $found && $found != UNKNOWN ]] || fail "licensecheck finds no licence in LICENSE: $found"
    [[ $named == "$found" ]] || fail "the copyright file names the licence '$named'; LICENSE holds $found"
    # The text as the copyright file folds it: each line after License: starts with a space,
    # and a blank line is " .".
    text=$(sed -n '/^License: /,$p' <<<"$files_paragraph" | sed '1d; s/^ //; s/^\.$//')
    expected=$(sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE")
    [[ -n $expected ]] || fail "LICENSE holds no 'Permission is hereby granted' text"
    [[ $text == "$expected" ]] || fail "the copyright file's licence text is not LICENSE's:"$'\n'"$(
        diff <(printf '%s\n' "$expected") <(printf '%s\n' "$text") | head -n 20)"
    holder=$(sed -n 's/^Copyright (c) //p' "$source_dir/LICENSE" | head -n 1)
    [[ $(sed -n 's/^Copyright: //p' <<<"$files_paragraph") == "$holder" ]] ||
        fail "the copyright file's Copyright: is not '$holder', as in LICENSE"
else
    fail "the package holds no usr/share/doc/hintro/copyright"
fi

# The packaged page passes the manual page's own checks, against the program's version.
page=$tmp/root/usr/share/man/man1/hintro.1.gz
if [[ -f $page ]]; then
    gzip -dc "$page" >"$tmp/hintro.1"
    "$here/check-manpage.sh" page "$tmp/hintro.1" "${version%-*}" || fail "the packaged manual page"
else
    fail "the package holds no usr/share/man/man1/hintro.1.gz"
fi

# Debian's hardening: PIE, stack protector, fortified functions, read-only relocations and
# bind-now; and nothing of the compiler's own left in the binary. Control flow protection is not
# asked for: Debian 12's hardening flags do not have it, and its C library's start files carry
# no IBT or SHSTK mark, so no program linked here has one (hardening-check fails dpkg itself).
for program in usr/bin/hintro usr/libexec/hintro/hintro-search-provider; do
    binary=$tmp/root/$program
    echo "hardening-check --nocfprotection $program:"
    status=0
    hardening-check --nocfprotection "$binary" >"$tmp/hardening" 2>&1 || status=$?
    sed "s|$tmp/root/||; s/^/  /" "$tmp/hardening"
    (( status == 0 )) || fail "hardening-check of $program exits with $status"
    sections=$(readelf -SW "$binary" | sed -n 's/^ *\[ *[0-9]*\] \([^ ]*\) .*/\1/p')
    for section in .comment .note; do
        grep -qxF -- "$section" <<<"$sections" && fail "$program keeps its $section section"
    done
done

# A software centre's catalogue entry, composed from the package's tree, with the icon as it
# needs it (64 pixels at least).
echo "appstreamcli compose:"
status=0
appstreamcli compose --no-net --no-color --print-report=full --origin=hintro \
    --result-root="$tmp/catalogue" "$tmp/root" >"$tmp/compose" 2>&1 || status=$?
sed 's/^/  /' "$tmp/compose"
(( status == 0 )) || fail "appstreamcli compose exits with $status"
catalogue=$tmp/catalogue/usr/share/swcatalog/xml/hintro.xml.gz
if [[ -f $catalogue ]]; then
    gzip -dc "$catalogue" >"$tmp/catalogue.xml"
    id=$(basename "$(echo "$tmp"/root/usr/share/metainfo/*.metainfo.xml)" .metainfo.xml)
    grep -q "<id>$id</id>" "$tmp/catalogue.xml" || fail "the catalogue holds no $id"
    for size in 64 128; do
        grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" "$tmp/catalogue.xml" ||
            fail "the catalogue entry has no $size-pixel icon"
    done
else
    fail "appstreamcli compose writes no catalogue"
fi

# The same source again, copied to another folder and built there under umask 002 at its own
# time, gives the same bytes; so its folders are 0755 too, which lintian checks again.
echo "a second build, in another folder, under umask 002:"
copy=$tmp/elsewhere/hintro-second-copy
mkdir -p "$copy"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$source_dir" && git ls-files -z --cached --others --exclude-standard |
        xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
        tar --null -T - -cf -) | tar -xf - -C "$copy"
    # The time stamps the first build took from the last commit, which the copy has not.
    export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct)}
else
    tar -C "$source_dir" --exclude='./build*' -cf - . | tar -xf - -C "$copy"
fi
second=$( (umask 002 && "$here/build-package.sh" "$copy" "$copy/build-deb" "$jobs") | tail -n 1) ||
    { fail "the second build"; second=; }
if [[ -n $second ]]; then
    sums=$(sha256sum "$deb" "$second")
    sed "s|$tmp/|  |; s|^|  |" <<<"$sums"
    if [[ $(cut -d' ' -f1 <<<"$sums" | uniq | wc -l) -ne 1 ]]; then
        fail "the two builds differ"
        # What differs: the archive's members, the control files, the file list, the files.
        for which in first second; do
            [[ $which == first ]] && from=$deb || from=$second
            mkdir -p "$tmp/$which/members"
            (cd "$tmp/$which/members" && ar x "$from") && (cd "$tmp/$which/members" && sha256sum -- *) >"$tmp/$which/sums"
            dpkg-deb -e "$from" "$tmp/$which/control" && dpkg-deb -x "$from" "$tmp/$which/data"
            dpkg-deb -c "$from" >"$tmp/$which/listing"
        done
        diff "$tmp/first/sums" "$tmp/second/sums" || true
        diff -r "$tmp/first/control" "$tmp/second/control" || true
        diff "$tmp/first/listing" "$tmp/second/listing" || true
        diff -rq "$tmp/first/data" "$tmp/second/data" || true
    fi
    run_lintian "$second"
fi

if (( failures )); then exit 1; fi
echo "package $deb: all checks passed"

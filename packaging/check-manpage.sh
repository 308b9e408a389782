#!/usr/bin/env bash
# Checks the manual page. "page": man renders it without a warning, apropos can read its NAME
# line, it has every section a reader looks for, and it carries the program's version.
# "options": its OPTIONS section lists exactly the options that `hintro --help` lists.
#
#   packaging/check-manpage.sh page MANPAGE VERSION
#   packaging/check-manpage.sh options MANPAGE HINTRO
set -euo pipefail

usage="usage: check-manpage.sh page MANPAGE VERSION | options MANPAGE HINTRO"
mode=${1:?$usage}
page=${2:?$usage}
third=${3:?$usage}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The option names in an option list: each word that starts with a dash, without its value.
option_names() { tr ',' ' ' | tr -s ' ' '\n' | sed -n 's/=.*//; /^-/p' | LC_ALL=C sort -u; }

case $mode in
page)
    for tool in man lexgrog; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps test)"; exit 1; }
    done
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    # man-db's own check, as lintian runs it: any warning of groff or man counts.
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$tmp/text" 2>"$tmp/warnings" ||
        fail "man -l exits with $?"
    [[ -s $tmp/warnings ]] && fail "man -l warns:"$'\n'"$(cat "$tmp/warnings")"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
        grep -qx "$section" "$tmp/text" || fail "the rendered page has no $section section"
    done
    # apropos and whatis list the page by the program's name and one line on what it does.
    if whatis=$(lexgrog "$page" 2>&1); then
        [[ $whatis == *': "hintro - '?* ]] || fail "the NAME line reads $whatis"
    else
        fail "lexgrog cannot read the NAME section: $whatis"
    fi
    # The footer shows the version, which must be the one being built.
    th=$(sed -n 's/^\.TH //p' "$page")
    [[ $th == *"\"hintro $third\""* ]] || fail ".TH $th does not name hintro $third"
    ;;
options)
    hintro=$third
    # The help needs no display, so it is asked for with none.
    help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$hintro" --help 2>&1) ||
        fail "hintro --help exits with $?:"$'\n'"$help"
    # QCommandLineParser's layout: "Options:", then one line per option, its names first and
    # its description after two or more spaces; a wrapped description starts with no dash.
    listed=$(printf '%s\n' "$help" | sed -n '/^Options:$/,/^$/p' | sed -n 's/^ *\(-.*\)/\1/p' |
        sed 's/  .*//' | option_names)
    [[ -n $listed ]] || fail "hintro --help lists no options:"$'\n'"$help"
    # In the page, an option is the tag line after .TP in the OPTIONS section.
    documented=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed -n '/^\.TP/{n;p}' |
        sed 's/^\.[BIR]* //; s/\\f[BIRP]//g; s/\\-/-/g; s/"//g' | option_names)
    [[ -n $documented ]] || fail "the manual page's OPTIONS section lists no options"
    if [[ -n $listed && -n $documented && $listed != "$documented" ]]; then
        fail "hintro --help and the manual page list different options:
$(diff <(printf '%s\n' "$listed") <(printf '%s\n' "$documented") | sed -n 's/^< /  only in --help: /p; s/^> /  only in the page: /p')"
    fi
    ;;
*)
    echo "$usage"; exit 2 ;;
esac

if (( failures )); then exit 1; fi
echo "manual page ($mode): all checks passed"

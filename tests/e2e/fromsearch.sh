#!/usr/bin/env bash
# End-to-end run of what the desktop's search starts hintro for, on a private X server with its
# own session and accessibility buses, read over AT-SPI: --find, for the search's own row, starts
# the window on the title the search finds first, its system shown and the title selected in
# view (with no match, as always; the words are never options, though they look like them);
# --open-id, where no notification service answers, tells a refusal in the window's box.
#
#   tests/e2e/fromsearch.sh PATH/TO/hintro
#
# Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: fromsearch.sh PATH/TO/hintro}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
begin_accessibility_run
start_x_server
start_accessibility_bus
start_window_manager
mkdir -p "$tmp/c"

# One start with these words: the system label and the selection once About has closed.
find_run() {   # WHAT TITLES SELECTED WORD...
    local what=$1 titles=$2 selected=$3 now
    shift 3
    HINTRO_DRIVE_C=$tmp/c QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$hintro" --find "$@" >>"$tmp/hintro.log" 2>&1 &
    app=$!
    wait_until 10 visible "$about_name" || fail "$what: the About window did not show first"
    wait_until 8 hidden "$about_name" || fail "$what: the About window did not close by itself"
    main=$(window_of "$main_name")
    wait_until 3 active_is "$main" || fail "$what: the main window did not become active"
    now=$(tree titles) || fail "$what: over AT-SPI: $now"
    [[ $now == "$titles" ]] || fail "$what: the list shows '$now', expected '$titles'"
    now=$(tree selected) || fail "$what: over AT-SPI: $now"
    [[ $now == "$selected" ]] || fail "$what: selected '$now', expected '$selected'"
    if [[ -n $selected ]]; then
        now=$(tree focused)
        grep -qx "list Titles" <<<"$now" || fail "$what: the focus is on '$now', not on the titles"
    fi
    tree press Exit >/dev/null || fail "$what: Exit could not be pressed over AT-SPI"
    wait_until 5 visible "$exit_name" || fail "$what: Exit did not ask"
    wait_until 3 active_is "$(window_of "$exit_name")" || fail "$what: the exit question is not active"
    xdotool key Return
    expect_clean_end 5 "$what: Yes to the exit question"
    app=
}

find_run "the last Genesis title, words that look like options" "1 Sega Genesis" "Super Thunder Blade showing" \
    -super --thunder
find_run "the title only the 32X menu lists" "1 Sega 32X" "Cosmic Carnage showing" -- cosmic
find_run "no match" "0 Sega Genesis" "" nothing-like-this

# --open-id with no viewer on PATH: the refusal in the box, as the window words it; Return
# answers it and the program ends with status 1.
mkdir -p "$tmp/nothing"
PATH=$tmp/nothing HINTRO_DRIVE_C=$tmp/c QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$hintro" --open-id "Sega CD/Sonic CD" \
    >>"$tmp/hintro.log" 2>&1 &
app=$!
wait_until 10 visible hintro || fail "--open-id showed no box"
refusal="Cannot start notepad.exe: there is no program of that name on PATH, and no xdg-open to stand in for it."
said=$(tree message hintro) || fail "the box over AT-SPI: $said"
[[ $said == "$refusal" ]] || fail "the box says '$said'"
[[ -z $(window_of "$main_name") ]] || fail "--open-id showed the main window"
wait_until 3 active_is "$(window_of hintro)" || fail "the box is not active"
xdotool key Return
wait_until 5 stopped || fail "Return in the box did not end the program"
status=0; wait "$app" || status=$?; app=
(( status == 1 )) || fail "--open-id refused ended with status $status"
expect_quiet_program "^hintro: $refusal\$"
echo "fromsearch: all checks passed"

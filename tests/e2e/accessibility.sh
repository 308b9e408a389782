#!/usr/bin/env bash
# End-to-end run for keyboard and screen-reader users, on a private X server and a private
# session bus with its own accessibility bus: reads both windows over AT-SPI from outside, presses
# the toolbar's buttons through it, then does every action of the main window with keys alone
# (real X input through xdotool). It also checks, with the real mouse, that a double-click on the
# book is one click and that the right and middle buttons do nothing in the title list.
#
#   tests/e2e/accessibility.sh PATH/TO/hintro
#
# Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: accessibility.sh PATH/TO/hintro}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
begin_accessibility_run
check() { local out; out=$(tree "$@" 2>&1) || fail "over AT-SPI ($*): $out"; }
focused_has() { local now; now=$(tree focused) && grep -qxF "$1" <<<"$now"; }
viewer=$tmp/bin/notepad.exe
started() { viewer_starts "$viewer"; }
started_is() { [[ $(started) == "$1" ]]; }
# Sends keys to the active window, one at a time, with time for each to take effect.
keys() { for k in "$@"; do xdotool key "$k"; sleep 0.15; done; }

# --- The private desktop.
start_x_server

# --- A session bus of its own, and on it the accessibility bus with its registry.
start_accessibility_bus

start_window_manager

# --- The documents and a stand-in viewer that notes its arguments.
mkdir -p "$tmp/bin" "$tmp/c/hintro"
touch "$tmp/c/hintro/7Guest.txt" "$tmp/c/hintro/vocab.txt" "$tmp/c/hintro/jurassic.txt"
add_viewer "$viewer"
drive_c=$tmp/c
vocab="1 $drive_c/hintro/vocab.txt"

# --- Start-up, with accessibility on as a screen reader would turn it on.
PATH=$tmp/bin:$PATH HINTRO_DRIVE_C=$drive_c QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!
wait_until 10 visible "$about_name" || fail "the About window did not show"
check about modeless                        # the start-up display is not modal
main=$(window_of "$main_name")
echo "--- the accessible tree at start-up:"
tree dump || fail "the accessible tree could not be read"
wait_until 8 hidden "$about_name" || fail "the About window did not close by itself"
wait_until 3 active_is "$main" || fail "the main window did not become active"
check main

read -r x y w h < <(xwininfo -id "$main" | awk -F: '
    /Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
    /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x + 0, y + 0, w + 0, h + 0 }')
read_layout
read -r _ _ _ client_h <<<"$Mainform_client"
read -r list_x list_y _ _ <<<"$Mainform_ListGames"
read -r row_x row_y row_w row_h <<<"$Mainform_ListGames_row"
client_x=$x client_y=$(( y + h - client_h ))
book=$(centre_of "$Mainform_Image3" $client_x $client_y)
# The tenth title, Jurassic Park.
entry="$(( client_x + list_x + row_x + row_w / 2 )) $(( client_y + list_y + row_y + row_h * 9 + row_h / 2 ))"

# --- The mouse: the right and middle buttons select and open nothing in the list.
for button in 3 2; do
    xdotool mousemove $entry click $button
    sleep 0.3
    xdotool mousemove $entry click --repeat 2 --delay 80 $button
    sleep 0.3
    xdotool key Escape                      # a menu opened by the right button, if any
done
sleep 0.3
[[ $(tree titles) == "0 Sega Genesis" ]] ||
    fail "the right or middle button selected a title: $(tree titles)"
[[ -z $(started) ]] || fail "the right or middle button started: '$(started)'"
# The left button still does: a double-click opens the title.
xdotool mousemove $entry click --repeat 2 --delay 80 1
wait_until 5 started_is "1 $drive_c/hintro/jurassic.txt" ||
    fail "a double-click on Jurassic Park started '$(started)'"
[[ $(tree titles) == "1 Sega Genesis" ]] || fail "the left click selected: $(tree titles)"
: >"$viewer.runs"

# --- A double-click on the book is one click: one viewer.
wait_until 3 active_is "$main" || fail "the main window is not active after the viewer started"
xdotool mousemove $book click --repeat 2 --delay 80 1
wait_until 5 started_is "$vocab" || fail "a double-click on the book started '$(started)'"
sleep 0.5
started_is "$vocab" || fail "a double-click on the book started '$(started)', expected one viewer"
: >"$viewer.runs"

# --- The press action over AT-SPI does what a click does.
check press Vocabulary
wait_until 5 started_is "$vocab" || fail "pressing Vocabulary over AT-SPI started '$(started)'"
: >"$viewer.runs"
check press About
wait_until 5 visible "$about_name" || fail "pressing About over AT-SPI did not show the About window"
check about modal
about=$(window_of "$about_name")
wait_until 3 active_is "$about" || fail "the About window is not active"
xdotool key Return                          # OK has the focus
wait_until 3 hidden "$about_name" || fail "Return on OK did not close the About window"
wait_until 3 active_is "$main" || fail "the main window is not active after About"
check press Exit
wait_until 5 visible "$exit_name" || fail "pressing Exit over AT-SPI did not ask"
wait_until 3 active_is "$(window_of "$exit_name")" || fail "the exit question is not active"
xdotool key n
wait_until 3 hidden "$exit_name" || fail "N did not answer the exit question"
running || fail "answering No ended the program"
[[ -z $(started) ]] || fail "About or Exit started '$(started)'"

# --- Keys alone, from the title list, where the focus is after start-up.
wait_until 3 active_is "$main" || fail "the main window is not active before the keys"
# A system: Shift+Tab to the drop-down, open it, its last entry.
keys shift+Tab
wait_until 3 focused_has "combo box Game system" || fail "Shift+Tab from the list went to: $(tree focused)"
keys alt+Down
wait_until 3 shown_count_is 2 || fail "Alt+Down did not open the drop-down"
keys End Return
wait_until 3 shown_count_is 1 || fail "Return did not close the drop-down"
[[ $(tree titles) == "0 DOS" ]] || fail "the keys did not pick DOS: $(tree titles)"
# A title: Tab to the list, Space selects the first title, Tab past the strip to OK, Space.
keys Tab space
[[ $(tree titles) == "1 DOS" ]] || fail "Space in the list selected: $(tree titles)"
keys Tab Tab
wait_until 3 focused_has "push button OK" || fail "Tab, Tab from the list went to: $(tree focused)"
keys space
wait_until 5 started_is "1 $drive_c/hintro/7Guest.txt" ||
    fail "opening the first DOS title with the keys started '$(started)'"
: >"$viewer.runs"
# The vocabulary: Shift+Tab back to the strip, which starts on the door; Right, Space.
wait_until 3 active_is "$main" || fail "the main window is not active after the viewer started"
# The screen reader finds the framed picture focused inside the focused tool bar.
keys shift+Tab
wait_until 3 focused_has "push button Exit" || fail "on the strip, the focus is on: $(tree focused)"
# Each move of the frame is announced, as a focus event for the picture now framed.
tree announced 4 >"$tmp/announced" 2>&1 &
listener=$! also_end=$listener
wait_until 5 grep -q listening "$tmp/announced" || fail "no listener for focus events: $(cat "$tmp/announced")"
keys Right
wait_until 3 focused_has "push button Vocabulary" || fail "after Right, the focus is on: $(tree focused)"
focused_has "tool bar Toolbar" || fail "after Right, the focus is on: $(tree focused)"
keys Left Right
wait "$listener" || true
listener= also_end=
[[ $(grep -v listening "$tmp/announced" | tr '\n' '/') == "push button Vocabulary/push button Exit/push button Vocabulary/" ]] ||
    fail "Right, Left, Right on the strip announced: $(tr '\n' '/' <"$tmp/announced")"
keys space
wait_until 5 started_is "$vocab" || fail "Tab to the strip, Right, Space started '$(started)'"
# About: Right to the question mark, Return; it is modal, Return on OK closes it.
wait_until 3 active_is "$main" || fail "the main window is not active after the viewer started"
keys Right Return
wait_until 5 visible "$about_name" || fail "Right, Return on the strip did not show the About window"
check about modal
wait_until 3 active_is "$(window_of "$about_name")" || fail "the About window is not active"
keys Return
wait_until 3 hidden "$about_name" || fail "Return did not close the About window"
# Exit: the strip has kept the question mark; Home goes to the door, Space asks, Return is Yes.
wait_until 3 active_is "$main" || fail "the main window is not active after About"
keys Home space
wait_until 5 visible "$exit_name" || fail "Home, Space on the strip did not ask"
wait_until 3 active_is "$(window_of "$exit_name")" || fail "the exit question is not active"
xdotool key Return
expect_clean_end 5 "Return in the exit question"
expect_quiet_program
echo "accessibility: all checks passed"

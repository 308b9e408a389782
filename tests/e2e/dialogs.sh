#!/usr/bin/env bash
# The About window and the exit question as a window manager sees them: dialogs of the main
# window, in front of it, that keep their places and sizes whatever the window manager is asked.
#
#   tests/e2e/dialogs.sh PATH/TO/hintro [WINDOW-MANAGER]
#
# On its own Xvfb and window manager (openbox unless named); the requests come from wmctrl and
# xdotool as from any other program. Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: dialogs.sh PATH/TO/hintro [WINDOW-MANAGER]}
wm_name=${2:-openbox}
run_name=$wm_name
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_run
xvfb= wm= app=
end_run() { end_processes $app $wm $xvfb; }
need xdotool xdotool
for tool in xwininfo xprop; do need "$tool" x11-utils; done
need wmctrl wmctrl

geometry_is() { [[ $(geometry "$1") == "$2" ]]; }
hidden_or_gone() { ! viewable "$1" 2>/dev/null; }
types_of() { xprop -id "$1" -notype _NET_WM_WINDOW_TYPE | sed 's/^[^=]*= *//'; }
owner_of() { xprop -id "$1" -notype WM_TRANSIENT_FOR | sed -n 's/.*window id # *//p'; }
states_of() { xprop -id "$1" -notype _NET_WM_STATE | sed 's/^[^=]*= *//'; }
not_maximised() { ! states_of "$1" | grep -q MAXIMIZED; }
# The centre "X Y" of a window with its frame, from its frame extents (left, right, top, bottom).
frame_centre() {
    local left right top bottom x y w h
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    read -r x y w h < <(geometry "$1")
    echo $(( x - left + (w + left + right) / 2 )) $(( y - top + (h + top + bottom) / 2 ))
}
# The window ids of the window manager's stacking list, bottom first.
stacking() { xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g'; }
in_front_of() {     # WINDOW OTHER: WINDOW stands above OTHER
    local id seen=
    for id in $(stacking); do
        (( id == $2 )) && seen=1
        (( id == $1 )) && { [[ -n $seen ]]; return; }
    done
    return 1
}
# Ask the window manager to resize or to maximise the window; each time it must come back to
# GEOMETRY within a few seconds, and not stay maximised.
refuses_resize() {
    local id=$1 where=$2 what=$3
    wmctrl -i -r "$id" -e 0,-1,-1,400,500
    wait_until 4 geometry_is "$id" "$where" || fail "$what: resized to $(geometry "$id") on request, expected $where"
}
refuses_maximise() {
    local id=$1 where=$2 what=$3
    wmctrl -i -r "$id" -b add,maximized_vert,maximized_horz
    wait_until 4 not_maximised "$id" || fail "$what: maximised on request ($(states_of "$id"))"
    wait_until 4 geometry_is "$id" "$where" || fail "$what: at $(geometry "$id") after a maximise request, expected $where"
}

start_plain_desktop "$wm_name"
"$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!

# --- Start-up: About is a dialog of the main window, in front of it, at its own place.
wait_until 10 visible "$about_name" || fail "the About window did not show"
about=$(program_window_of "$about_name")
main=$(program_window_of "$main_name")
[[ -n $main ]] || fail "the main window is not shown while the About window is"
[[ $(types_of "$about") == _NET_WM_WINDOW_TYPE_DIALOG* ]] || fail "the About window is of type '$(types_of "$about")'"
(( $(owner_of "$about") == main )) || fail "the About window belongs to '$(owner_of "$about")', not to the main window $main"
wait_until 3 in_front_of "$about" "$main" || fail "the About window does not stand in front of the main window: $(stacking)"
wait_until 3 active_is "$about" || fail "the About window is not the active window"
geometry_is "$about" "$About_client" || fail "the About window at $(geometry "$about"), expected $About_client"
refuses_maximise "$about" "$About_client" "the About window"
wait_until 8 hidden "$about_name" || fail "the About window did not close by itself"

# --- The main window keeps its size and place.
main_place=$(geometry "$main")
refuses_resize "$main" "$main_place" "the main window"
refuses_maximise "$main" "$main_place" "the main window"

# --- About shown from the menu (Alt+A): a dialog of the main window again; it keeps its size
# and is not minimised by itself.
wait_until 3 active_is "$main" || fail "the main window is not active after the start-up display"
xdotool key alt+a
wait_until 3 visible "$about_name" || fail "Alt+A did not show the About window"
about=$(program_window_of "$about_name")
(( $(owner_of "$about") == main )) || fail "the About window shown from the menu belongs to '$(owner_of "$about")'"
refuses_resize "$about" "$About_client" "the About window"
xdotool windowminimize "$about"
sleep 0.5                                   # the window manager's answer and the program's
# A window manager that minimises a dialog's owner with it (openbox) hides both; none hides
# the dialog by itself.
if hidden_or_gone "$about"; then
    hidden_or_gone "$main" || fail "the About window was minimised by itself, its main window left shown"
    wmctrl -i -a "$main"
    wait_until 3 viewable "$about" || fail "the About window did not come back with the main window"
else
    viewable "$main" || fail "the main window went when the About window was to be minimised"
fi
wait_until 6 hidden "$about_name" || fail "the About window shown from the menu did not close"

# --- The exit question (Alt+X): a dialog of the main window, centred over it.
wait_until 3 active_is "$main" || fail "the main window is not active before Alt+X"
xdotool key alt+x
wait_until 3 visible "$exit_name" || fail "Alt+X did not show the exit question"
question=$(program_window_of "$exit_name")
(( $(owner_of "$question") == main )) || fail "the exit question belongs to '$(owner_of "$question")', not to the main window $main"
[[ $(types_of "$question") == _NET_WM_WINDOW_TYPE_DIALOG* ]] || fail "the exit question is of type '$(types_of "$question")'"
wait_until 3 active_is "$question" || fail "the exit question is not the active window"
read -r qx qy < <(frame_centre "$question")
read -r mx my < <(frame_centre "$main")
(( qx - mx <= 2 && mx - qx <= 2 && qy - my <= 2 && my - qy <= 2 )) ||
    fail "the exit question is centred at $qx,$qy, the main window at $mx,$my"
xdotool key Escape
wait_until 3 hidden "$exit_name" || fail "Escape did not answer the exit question"
running || fail "answering No ended the program"
expect_quiet_program
echo "dialogs ($wm_name): all checks passed"

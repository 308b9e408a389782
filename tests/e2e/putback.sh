#!/usr/bin/env bash
# A window asked to be maximised or made full screen by a window manager that only takes the
# first step (the window to the screen's corner, its fixed size kept) and leaves it there when
# the state is taken away: the program refuses the state and puts the window back in its place.
#
#   tests/e2e/putback.sh PATH/TO/hintro PATH/TO/cornerwm
#
# On its own Xvfb, with tests/support/cornerwm as the window manager and wmctrl asking it as any
# other program would. Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: putback.sh PATH/TO/hintro PATH/TO/cornerwm}
cornerwm=${2:?usage: putback.sh PATH/TO/hintro PATH/TO/cornerwm}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_run
xvfb= wm= app=
end_run() { end_processes $app $wm $xvfb; }
on_failure() { echo "--- the window manager took:"; cat "$tmp/wm.log"; }
need wmctrl wmctrl
for tool in xwininfo xprop; do need "$tool" x11-utils; done

geometry_is() { [[ $(geometry "$1") == "$2" ]]; }
# How many times cornerwm has made window ID STATE; more than BEFORE.
times_made() { grep -c "^cornerwm: add $2 $(printf '0x%x' "$1")\$" "$tmp/wm.log" || true; }
made_more() { (( $(times_made "$1" "$2") > $3 )); }

start_plain_desktop "$cornerwm"
"$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!

wait_until 10 visible "$about_name" || fail "the About window did not show"
about=$(program_window_of "$about_name")
main=$(program_window_of "$main_name")
main_place=$(geometry "$main")
# Asked of the About window in the three seconds it shows, then of the main window; each time
# the corner step is taken and the window comes back to where it stood, at once.
#     window             place             request                       state
cases=(
    "$about             $About_client     maximized_vert,maximized_horz maximised"
    "$main              $main_place       maximized_vert,maximized_horz maximised"
    "$main              $main_place       fullscreen                    full-screen"
)
for row in "${cases[@]}"; do
    read -r id x y w h request state <<<"$row"
    viewable "$id" || fail "window $id was gone before it was asked to be $state"
    before=$(times_made "$id" "$state")
    wmctrl -i -r "$id" -b "add,$request"
    wait_until 4 made_more "$id" "$state" "$before" || fail "cornerwm was not asked to make $id $state"
    wait_until 2 geometry_is "$id" "$x $y $w $h" ||
        fail "window $id at $(geometry "$id") after it was made $state, expected $x $y $w $h"
done
running || fail "the program ended"
expect_quiet_program
echo "putback: all checks passed"

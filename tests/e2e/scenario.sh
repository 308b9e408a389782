#!/usr/bin/env bash
# End-to-end run on a private X server: start hintro as a user would, drive it with real X
# input (xdotool), and check from outside what the user sees and which viewer it starts.
#
#   tests/e2e/scenario.sh PATH/TO/hintro [WINDOW-MANAGER]
#
# The window manager is openbox unless named (fluxbox and icewm treat dialogs differently).
#
# With E2E_SCREENSHOT=FILE.png set, a failure also saves what the screen showed.
#
# It starts its own Xvfb (display chosen by the server) and openbox, so it needs no display of
# its own. Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: scenario.sh PATH/TO/hintro [WINDOW-MANAGER]}
wm_name=${2:-openbox}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
begin_run
xvfb= wm= app= reference=
end_run() { end_processes $app $reference $wm $xvfb; }
on_failure() {
    if [[ -n ${E2E_SCREENSHOT:-} && -n ${DISPLAY:-} ]]; then
        import -window root "$E2E_SCREENSHOT" && echo "screen saved as $E2E_SCREENSHOT"
    fi
}
need xdotool xdotool
for tool in xwininfo xprop xmessage; do need "$tool" x11-utils; done
for tool in import convert compare; do need "$tool" imagemagick; done
viewer=$tmp/bin/notepad.exe
started() { viewer_starts "$viewer"; }
started_has() { started | grep -qxF "$1"; }
# The open drop-down list or menu: the program's mapped window other than the main window.
popup_of_main() { xdotool search --onlyvisible --class '^hintro$' 2>/dev/null | grep -vx "$main" | head -n 1; }
# "X Y WIDTH HEIGHT" of a window's title bar, from its frame extents (left, right, top, bottom).
title_bar() {
    local extents x y w h
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ,)
    [[ -n $extents ]] || return 1
    read -r left right top _ <<<"$extents"
    read -r x y w h < <(geometry "$1")
    (( top > 0 )) || return 1
    echo $(( x - left )) $(( y - top )) $(( w + left + right )) "$top"
}
# Saves the screen's area "X Y WIDTH HEIGHT" as FILE.
shoot() {
    local file=$1 x=$2 y=$3 w=$4 h=$5
    import -window root "$tmp/screen.png" && convert "$tmp/screen.png" -crop "${w}x$h+$x+$y" +repage "$file"
}
# "FIRST LAST": the columns of an image in which some pixel differs from the pixel of its row
# in the first column; for a title bar's plain middle, where its title is drawn.
ink_columns() {
    convert "$1" -depth 8 txt:- | awk -F'[,: ]+' '
        NR > 1 { x = $1; y = $2; c = $0; sub(/.*#/, "", c); sub(/ .*/, "", c)
                 if (x == 0) first[y] = c; else if (c != first[y]) { if (lo == "" || x < lo) lo = x; if (x > hi) hi = x } }
        END { if (lo != "") print lo, hi }'
}
# How many pixels of an image are tinted red or green, as a button icon's disc is; the
# box's greys, its text and the blue of a focused button are not.
tinted_pixels() {
    convert "$1" -depth 8 txt:- | awk '
        NR > 1 && match($0, /\([0-9]+,[0-9]+,[0-9]+/) {
            split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
            r = c[1] + 0; g = c[2] + 0; b = c[3] + 0
            if ((r - b > 25 && r >= g) || (g - b > 25 && g > r)) n++ }
        END { print n + 0 }'
}

# --- The private desktop.
# A window manager gives the focus back to the main window when the About window closes,
# as any desktop does; without one, Alt+letter would go nowhere.
start_plain_desktop "$wm_name"
read -r main_x main_y main_w main_h <<<"$Mainform_client"
read -r combo_x combo_y combo_w combo_h <<<"$Mainform_Combo1"

# --- The documents and a stand-in viewer that notes its arguments.
mkdir -p "$tmp/bin" "$tmp/c/hintro"
touch "$tmp/c/hintro/7Guest.txt" "$tmp/c/hintro/doom.txt" "$tmp/c/hintro/doom32x.txt" \
      "$tmp/c/hintro/cosmic.txt"
add_viewer "$viewer"
drive_c=$tmp/c

# --- Start-up: the main window comes first, then the About window in front of it.
start=$(now_ms)
PATH=$tmp/bin:$PATH HINTRO_DRIVE_C=$drive_c "$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!
wait_until 10 visible "$about_name" || fail "the About window did not show"
main=$(window_of "$main_name")
about=$(window_of "$about_name")
[[ -n $main ]] || fail "the main window is not shown while the About window is"
# The window manager lists its windows in the order they were first mapped.
mapped=$(xprop -root -notype _NET_CLIENT_LIST) || fail "the window manager lists no windows"
mapped=$(sed 's/.*# //; s/,/ /g' <<<"$mapped")
order=()
for id in $mapped; do
    (( id == main )) && order+=(main)
    (( id == about )) && order+=(about)
done
[[ ${order[*]} == "main about" ]] || fail "mapped in the order '${order[*]}', expected 'main about'"
wait_until 3 active_is "$about" || fail "the About window is not the active window"

# --- Places and sizes. The main window's X window holds its menu bar above the client area.
read -r x y w h < <(geometry "$about")
[[ "$x $y $w $h" == "$About_client" ]] || fail "About window at $x,$y size ${w}x$h, expected $About_client"
read -r x y w h < <(geometry "$main")
menubar=$(( h - main_h ))
(( x == main_x && w == main_w && y + h == main_y + main_h && menubar >= 15 && menubar <= 40 )) ||
    fail "main window at $x,$y size ${w}x$h, expected a ${main_w}x$main_h client area at $main_x,$main_y below a menu bar"
client_x=$x client_y=$(( y + menubar ))
xprop -id "$main" WM_NORMAL_HINTS | grep -q "minimum size: $w by $h" &&
    xprop -id "$main" WM_NORMAL_HINTS | grep -q "maximum size: $w by $h" ||
    fail "the main window can be resized by its edges"

# --- The About window closes by itself after about three seconds; the main window stays.
wait_until 8 hidden "$about_name" || fail "the About window did not close by itself"
closed_after=$(( $(now_ms) - start ))
(( closed_after >= 2500 && closed_after <= 5000 )) ||
    fail "the About window closed ${closed_after} ms after start, expected about 3000"
sleep 0.3                                   # long enough to see a late unmap of the main window
visible "$main_name" && running || fail "the main window did not stay after the About window closed"
wait_until 3 active_is "$main" || fail "the main window did not become active"
echo "about window closed after ${closed_after} ms"

# --- "DOS" in the drop-down, then a double-click on the first title, "7th Guest (CD)".
# The document is on disk as 7Guest.txt: the program names c:\hintro\7guest.txt.
# Its list opens below its box, never over it.
list_below_box() {
    local popup x y w h
    popup=$(popup_of_main)
    [[ -n $popup ]] || fail "no window of the open drop-down list"
    read -r x y w h < <(geometry "$popup")
    (( x == client_x + combo_x && y >= client_y + combo_y + combo_h - 1 && y <= client_y + combo_y + combo_h + 2 )) ||
        fail "the drop-down list $1 opened at $x,$y size ${w}x$h; its box is at" \
             "$(( client_x + combo_x )),$(( client_y + combo_y )) size ${combo_w}x$combo_h"
}
# The centre of the list's row N (0 the first) on the screen.
title_row() {
    local list_x list_y row_x row_y row_w row_h
    read -r list_x list_y _ _ <<<"$Mainform_ListGames"
    read -r row_x row_y row_w row_h <<<"$Mainform_ListGames_row"
    echo $(( client_x + list_x + row_x + row_w / 2 )) $(( client_y + list_y + row_y + row_h * $1 + row_h / 2 ))
}
xdotool mousemove $(centre_of "$Mainform_Combo1" $client_x $client_y) click 1
wait_until 3 shown_count_is 2 || fail "the drop-down did not open"
list_below_box "with no entry picked"
xdotool key End Return                      # DOS is its last entry
wait_until 3 shown_count_is 1 || fail "the drop-down did not close"
xdotool mousemove $(centre_of "$Mainform_Combo1" $client_x $client_y) click 1
wait_until 3 shown_count_is 2 || fail "the drop-down did not open again"
list_below_box "with DOS picked"
xdotool key Escape
wait_until 3 shown_count_is 1 || fail "Escape did not close the drop-down"
xdotool mousemove $(title_row 0) click --repeat 2 --delay 80 1
wait_until 5 started_has "1 $drive_c/hintro/7Guest.txt" ||
    fail "double-click on the first DOS title started: '$(started)'," \
         "expected notepad.exe $drive_c/hintro/7Guest.txt"

# --- Select, Sega 32X (Alt+S, 3), then a double-click on the second title, "Doom ".
wait_until 3 active_is "$main" || fail "the main window is not active after the viewer started"
xdotool key alt+s
wait_until 3 shown_count_is 2 || fail "Alt+S did not open the Select menu"
xdotool key 3
wait_until 3 shown_count_is 1 || fail "3 did not choose an item of the Select menu"
xdotool mousemove $(title_row 1) click --repeat 2 --delay 80 1
wait_until 5 started_has "1 $drive_c/hintro/doom32x.txt" ||
    fail "double-click on the second Sega 32X title started: '$(started)'," \
         "expected notepad.exe $drive_c/hintro/doom32x.txt"
expected="1 $drive_c/hintro/7Guest.txt
1 $drive_c/hintro/doom32x.txt"
[[ $(started) == "$expected" ]] ||
    fail "the viewer was started with: '$(started)', expected each document once"

# --- "E&xit..." on the menu bar (Alt+X) asks; Enter answers Yes and ends the program.
wait_until 3 active_is "$main" || fail "the main window is not active before Alt+X"
xdotool key alt+x
wait_until 3 visible "$exit_name" || fail "Alt+X did not show the exit question"
question=$(window_of "$exit_name")
wait_until 3 active_is "$question" || fail "the exit question is not the active window"
# Its title bar and its face, as the user sees them, to be checked once the program has ended.
wait_until 3 title_bar "$question" >/dev/null || fail "the window manager gave the exit question no title bar"
read -r tx ty tw th < <(title_bar "$question")
sleep 0.3                                   # the frame drawn as active
shoot "$tmp/question-title.png" "$tx" "$ty" "$tw" "$th" || fail "cannot take a screenshot"
read -r qx qy qw qh < <(geometry "$question")
shoot "$tmp/question.png" "$qx" "$qy" "$qw" "$qh" || fail "cannot take a screenshot"
xdotool key Return
expect_clean_end 5 "Enter in the exit question"

# --- The exit question shows no icon: no button carries a tinted disc or tick.
tinted=$(tinted_pixels "$tmp/question.png")
(( tinted == 0 )) || fail "the exit question shows $tinted tinted pixels, as of an icon"

# --- Its whole title shows in its title bar. A wide window with the same title shows how the
# window manager draws that title in full; that drawing must be found in the question's title
# bar, where a cut title would be drawn shortened ("Exit f... ! v1.1").
xmessage -title "Exit from Hintro! v1.1" -geometry 640x80+150+500 "the same title, in full" \
    >/dev/null 2>&1 &
reference=$!
wait_until 5 visible "$exit_name" || fail "xmessage did not show"
full=$(window_of "$exit_name")
wait_until 3 active_is "$full" || xdotool windowactivate "$full" 2>/dev/null || true
wait_until 3 active_is "$full" || fail "the window with the title in full did not become active"
wait_until 3 title_bar "$full" >/dev/null || fail "the window with the title in full has no title bar"
read -r rx ry rw rh < <(title_bar "$full")
sleep 0.3
(( rh == th )) || fail "title bars of ${th} and ${rh} px high"
shoot "$tmp/middle.png" $(( rx + rw / 4 )) "$ry" $(( rw / 2 )) "$rh" || fail "cannot take a screenshot"
read -r first last < <(ink_columns "$tmp/middle.png") || true
[[ -n ${first:-} ]] || fail "no title found in the middle of the wide window's title bar"
convert "$tmp/middle.png" -crop "$(( last - first + 3 ))x$rh+$(( first - 1 ))+0" +repage "$tmp/title.png"
found=$(compare -metric AE -fuzz 3% -subimage-search "$tmp/question-title.png" "$tmp/title.png" null: 2>&1 || true)
[[ $found == 0\ * ]] ||
    fail "the exit question's title bar (${tw} px wide) does not show its whole title" \
         "($(( last - first + 1 )) px as the window manager draws it); compare said: $found"
kill "$reference" 2>/dev/null || true
wait "$reference" 2>/dev/null || true
reference=
echo "exit question: ${tw} px wide frame, its title $(( last - first + 1 )) px"
expect_quiet_program
echo "e2e: all checks passed"

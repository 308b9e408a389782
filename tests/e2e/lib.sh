# Shared by the end-to-end scripts: bounded waits and what the X server shows of hintro.
# The script that sources it sets $app to the program's process id.

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Runs COMMAND until it succeeds, for at most SECONDS; fails quietly when time is up.
wait_until() {
    local end=$(( $(now_ms) + $1 * 1000 )); shift
    until "$@"; do
        (( $(now_ms) < end )) || return 1
        sleep 0.05
    done
}
window_of() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
visible() { [[ -n $(window_of "$1") ]]; }
hidden() { [[ -z $(window_of "$1") ]]; }
running() { kill -0 "$app" 2>/dev/null; }
stopped() { ! running; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The program's mapped windows: its managed windows plus any open drop-down or menu.
shown_count() { xdotool search --onlyvisible --class '^hintro$' 2>/dev/null | wc -l; }
shown_count_is() { (( $(shown_count) == $1 )); }
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

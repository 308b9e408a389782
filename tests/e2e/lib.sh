# Shared by the end-to-end scripts: the private X server and its tools, and what the X server
# shows of hintro. The script that sources it sets $app to the program's process id.
source "$(dirname "${BASH_SOURCE[0]}")/../support/xserver.sh"

visible() { [[ -n $(window_of "$1") ]]; }
hidden() { [[ -z $(window_of "$1") ]]; }
running() { kill -0 "$app" 2>/dev/null; }
stopped() { ! running; }
active_is() { [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]]; }
# The program's mapped windows: its managed windows plus any open drop-down or menu.
shown_count() { xdotool search --onlyvisible --class '^hintro$' 2>/dev/null | wc -l; }
shown_count_is() { (( $(shown_count) == $1 )); }

main_name='Hintro! v1\.1'
about_name='About Hintro! v1\.1'
exit_name='Exit from Hintro! v1\.1'

#!/usr/bin/env bash
# What a blind user hears: hintro with the real screen reader, Debian's Orca, on a private X
# server, session bus and accessibility bus. hintro is driven with keys alone (xdotool), and what
# Orca says is read from its debug file, where every utterance is a "SPEECH OUTPUT:" line, also
# with no audio device. Prints the transcript, key by key.
#
#   tests/e2e/screenreader.sh PATH/TO/hintro
#
# Orca runs under a process name of its own (orca_private.py), with a settings folder of its own;
# the test ends only the processes it started, by their ids. Every wait is bounded.
set -euo pipefail

hintro=${1:?usage: screenreader.sh PATH/TO/hintro}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
begin_run
xvfb= wm= bus= a11y= speechd= orca= app=
end_run() {
    # SCREENREADER_LOG=FILE keeps Orca's whole debug log.
    [[ -n ${SCREENREADER_LOG:-} && -e $tmp/orca.debug ]] && cp "$tmp/orca.debug" "$SCREENREADER_LOG"
    end_processes $app $orca $wm
    # The speech server, the buses and what they started run in process groups of their own.
    for group in $speechd $a11y $bus; do kill -- "-$group" 2>/dev/null || true; done
    end_processes $speechd $a11y $bus $xvfb
}
on_failure() {
    (( ${#missed[@]} == 0 )) || printf 'FAIL: %s\n' "${missed[@]}"
    echo "--- Orca said:"; spoken_since 0 || true
    [[ -s $tmp/orca.log ]] && { echo "--- Orca printed:"; cat "$tmp/orca.log"; }
}
need xdotool xdotool
need dbus-daemon dbus-daemon
need /usr/libexec/at-spi-bus-launcher at-spi2-core
need /usr/bin/orca orca
need speech-dispatcher speech-dispatcher
need espeak-ng espeak-ng
orca_gone() { [[ ! -e /proc/$orca ]] || grep -q '^State:.*Z' "/proc/$orca/status" 2>/dev/null; }

# --- What Orca said: its utterances in order, one a line.
speech_log=$tmp/orca.debug
# Each is followed by its voice: {...}, or [{...}] for a text the program sent.
utterances() { sed -n "s/^[0-9:.]* - SPEECH OUTPUT: '\(.*\)'\[*{.*$/\1/p" "$speech_log" 2>/dev/null || true; }
heard() { utterances | wc -l; }
spoken_since() { utterances | tail -n +$(( $1 + 1 )); }
said_since() { spoken_since "$1" | grep -qF -- "$2"; }
transcript=$tmp/transcript
# Presses KEY and waits until Orca has said each TEXT after it (in any utterance); notes what it said.
# With --closing WINDOW, KEY closes that window and is let go only once it has gone, over the
# window that comes back: Qt 6.4 holds each key until the screen reader has seen it, and never
# frees one whose window has gone meanwhile, which a leak check at exit reports.
press() {
    local closing= key mark
    [[ $1 == --closing ]] && { closing=$2; shift 2; }
    key=$1; shift
    mark=$(heard)
    if [[ -n $closing ]]; then
        xdotool keydown "$key"
        wait_until 5 hidden "$closing" || miss "$key did not close '$closing'"
        xdotool keyup "$key"
    else
        xdotool key "$key"
    fi
    for text in "$@"; do
        wait_until 6 said_since "$mark" "$text" || miss "after $key, Orca did not say '$text'"
    done
    quiet_after "$mark"
    { echo "$key ->"; spoken_since "$mark" | sed 's/^/    /'; } >>"$transcript"
    said=$(spoken_since "$mark")
}
# A check that failed is noted and the run goes on, so that the transcript shows every key.
missed=()
miss() { missed+=("$*"); echo "MISSED: $*"; }
# Waits until Orca has said nothing more for a quarter second, for at most two seconds.
quiet_after() {
    local count=-1 now end=$(( $(now_ms) + 2000 ))
    while now=$(heard); (( now != count )) && (( $(now_ms) < end )); do
        count=$now
        sleep 0.25
    done
}
# The utterance that holds TEXT, in what the last key made Orca say, is exactly WHOLE.
utterance_is() {
    local line; line=$(grep -F -- "$1" <<<"$said" | tail -n 1) || true
    [[ $line == "$2" ]] || miss "Orca said '$line' where '$2' was due"
}

# --- The private desktop: X server, session bus, accessibility bus, window manager.
start_x_server
unset SPEECHD_ADDRESS
start_accessibility_bus
start_window_manager

# --- A speech server of its own: espeak-ng speaks each utterance into nothing, so no audio
# device is needed. Its socket lies in the private runtime folder, where Orca looks for it.
mkdir -p "$tmp/speechd/modules"
cat >"$tmp/speechd/speechd.conf" <<'END'
LogLevel 2
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng-silent" "sd_generic" "espeak-ng-silent.conf"
DefaultModule "espeak-ng-silent"
DefaultLanguage "en"
END
cat >"$tmp/speechd/modules/espeak-ng-silent.conf" <<'END'
GenericExecuteSynth "printf %s \'$DATA\' | espeak-ng -v $VOICE -s $RATE -p $PITCH -q --stdin -w /dev/null"
GenericCmdDependency "espeak-ng"
GenericLanguage "en" "en-us" "utf-8"
AddVoice "en" "MALE1" "en-us"
DefaultVoice "en-us"
END
setsid speech-dispatcher --run-single --timeout 0 --config-dir "$tmp/speechd" >"$tmp/speechd.log" 2>&1 &
speechd=$!
wait_until 10 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ||
    fail "the speech server did not start: $(cat "$tmp/speechd.log")"

# What Orca and its libraries keep for later stays in the test's folder too.
export XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache

# --- Orca, with a settings folder of its own and without key echo, so that it says only what
# the program shows.
mkdir "$tmp/orca-settings"
/usr/bin/python3 "$here/orca_private.py" --user-prefs="$tmp/orca-settings" --disable=key-echo \
    --debug-file="$speech_log" >"$tmp/orca.log" 2>&1 &
orca=$!
wait_until 20 said_since 0 'Screen reader on.' || fail "Orca did not start"

# --- The documents, and a stand-in viewer.
mkdir -p "$tmp/bin" "$tmp/c/hintro"
add_viewer "$tmp/bin/notepad.exe"

# --- Start-up: the About window in front, then the main window with the focus on the list.
echo "start ->" >"$transcript"
mark=$(heard)
PATH=$tmp/bin:$PATH HINTRO_DRIVE_C=$tmp/c "$hintro" >"$tmp/hintro.log" 2>&1 &
app=$!
wait_until 10 said_since "$mark" 'Programmed by Maelwick of Quindral Software' ||
    fail "Orca did not read the About window"
wait_until 10 said_since "$mark" 'List with 22 items.' || fail "Orca did not read the title list"
quiet_after "$mark"
said=$(spoken_since "$mark")
spoken_since "$mark" | sed 's/^/    /' >>"$transcript"
utterance_is 'About Hintro! v1.1 dialog' \
    'About Hintro! v1.1 dialog Programmed by Maelwick of Quindral Software Distributed on 7/6/95.'
said_since "$mark" 'Sega Genesis.' || fail "Orca did not name the list by its system"
main=$(window_of "$main_name")
wait_until 3 active_is "$main" || fail "the main window did not become active"

# --- The list: the first key selects a title, the next ones move as ever.
press Down 'Altered Beast.'
press Down 'Beavis and Butthead.'
press End 'Super Thunder Blade.'
press Home 'Altered Beast.'

# --- The drop-down: named, with no value while nothing is picked.
press shift+Tab 'Game system combo box.'
[[ $said == $'Toolbar tool bar\nGame system combo box.' ]] ||
    miss "onto the drop-down with no system picked, Orca said: $(paste -sd '|' <<<"$said")"
# Arrow keys in the closed drop-down pick a system, and each pick is spoken.
press Down 'Sega Genesis'
press Down 'Sega CD'
press KP_Enter 'Game system combo box.' 'Sega CD.'   # where am I
press End 'DOS'
press Up 'Sega 32X'
press Home 'Sega Genesis'
press Page_Down 'Sega CD'
press Page_Up 'Sega Genesis'
# A pick from the open list is read with the drop-down's name.
# F4 opens the list: with a screen reader listening, Alt+Down has been seen to open the menu bar's
# Select menu instead, as if Alt had been pressed alone (Qt holds each key for the screen reader).
press F4 'List with 4 items.'
press Down 'Sega CD.'
press Down 'Sega 32X.'
press Return 'Game system combo box.' 'Sega 32X.'
press KP_Enter 'Game system combo box.' 'Sega 32X.'  # where am I

# --- The one-title list of the drop-down's Sega 32X: Down selects it.
press Tab 'Sega 32X.' 'List with 1 item.'
press Down 'Doom '
utterance_is 'Doom' 'Doom '                 # the title with its trailing space
# Back onto the drop-down: read with the system picked.
press shift+Tab 'Game system combo box.' 'Sega 32X.'
press Tab 'List with 1 item.'

# --- The toolbar strip: its current picture is named each time it takes the focus.
press Tab 'Toolbar tool bar' 'Exit push button.' 'Ask whether to exit.'
press Right 'Vocabulary push button.' 'Open the vocabulary document.'
press Right 'About push button.' 'Show the About window.'
press Left 'Vocabulary push button.'
press Tab 'OK push button.' 'Open the selected title'"'"'s document.'
press shift+Tab 'Toolbar tool bar' 'Vocabulary push button.' 'Open the vocabulary document.'
# The exit question, answered No: the strip is named with its picture again.
press Home 'Exit push button.'
press space 'Exit, are you sure?'
press --closing "$exit_name" n 'Toolbar tool bar' 'Exit push button.' 'Ask whether to exit.'
# About from the strip: its text; once it is closed, the strip with its picture again.
press End 'About push button.'
press Return 'About Hintro! v1.1 dialog'
press --closing "$about_name" Return 'Toolbar tool bar' 'About push button.' 'Show the About window.'

# --- Exit: Yes ends the program.
press Home 'Exit push button.'
press space 'Exit, are you sure?' 'Yes push button.'
# Space on the focused Yes answers as it is let go, so no key is still with the screen reader when
# the program ends (Return answers on its press, before its release has come back).
xdotool key space
expect_clean_end 5 "Yes in the exit question"
[[ -z $(viewer_starts "$tmp/bin/notepad.exe") ]] || fail "a viewer was started: $(viewer_starts "$tmp/bin/notepad.exe")"
# The run leaves no Orca behind: told to end, or killed when it takes more than five seconds.
end_processes "$orca"
orca_gone || fail "Orca ($orca) is still running"
orca=

echo "--- What Orca said, key by key:"
cat "$transcript"
(( ${#missed[@]} == 0 )) || { printf 'FAIL: %s\n' "${missed[@]}"; exit 1; }
# Qt's own interface of the drop-down's open list does not count the list's viewport among its
# children, and says so each time Orca asks where in it the viewport stands. And Qt's bridge
# hands each key to the screen reader first and waits a while for its answer: on a loaded
# machine Orca may answer late, the key goes on to the window all the same, and the bridge says so.
expect_quiet_program '^WARNING QAccessibleTable::indexOfChild Fix my children\.\.\. QAccessible::Client ""$' \
    '^QSpiApplication::keyEventError  "org\.freedesktop\.DBus\.Error\.NoReply" "Did not receive a reply\..*"$'
echo "screenreader: all checks passed"

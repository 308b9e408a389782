#!/usr/bin/env bash
# End-to-end run for outside text: a link in the drive folder whose target holds an escape
# sequence, a forged "hintro: ..." line or a right-to-left override. The refusal's message box
# is read over AT-SPI, as a screen reader reads it, and the program's stderr is read after it
# ends: the target shows as text in both, in one line.
#
#   tests/e2e/outsidetext.sh PATH/TO/hintro
#
# Every wait is bounded; whatever it started is ended on the way out.
set -euo pipefail

hintro=${1:?usage: outsidetext.sh PATH/TO/hintro}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
begin_accessibility_run
viewer=$tmp/bin/notepad.exe

start_x_server
start_accessibility_bus
start_window_manager
mkdir -p "$tmp/bin" "$tmp/c/hintro"
add_viewer "$viewer"
drive_c=$tmp/c

# Each case: the link's target, and how the message shows it.
targets=(
    $'/nonexistent\e[8m\nhintro: Cannot start notepad.exe: \u2026'
    $'/tmp/\u202etxt.exe'
)
shown=(
    '/nonexistent\e[8m\nhintro: Cannot start notepad.exe: …'
    '/tmp/\u202etxt.exe'
)
for i in "${!targets[@]}"; do
    ln -sfn "${targets[i]}" "$drive_c/hintro/vocab.txt"
    said="Cannot open the document c:\\hintro\\vocab.txt: $drive_c/hintro/vocab.txt leads to ${shown[i]}, outside the drive folder $drive_c."
    PATH=$tmp/bin:$PATH HINTRO_DRIVE_C=$drive_c QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$hintro" >"$tmp/hintro.log" 2>&1 &
    app=$!
    wait_until 10 visible "$about_name" || fail "the About window did not show"
    wait_until 8 hidden "$about_name" || fail "the About window did not close by itself"
    out=$(tree press Vocabulary 2>&1) || fail "over AT-SPI (press Vocabulary): $out"
    wait_until 5 visible hintro || fail "no message came up for the target ${shown[i]}"
    box=$(tree message hintro 2>&1) || fail "over AT-SPI (message hintro): $box"
    [[ $box == "$said" ]] || fail "the box reads:"$'\n'"$(cat -v <<<"$box")"$'\n'"expected:"$'\n'"$said"
    xdotool key Return
    wait_until 3 hidden hintro || fail "Return did not close the message"
    [[ -z $(viewer_starts "$viewer") ]] || fail "a viewer started: $(viewer_starts "$viewer")"
    kill "$app"
    expect_clean_end 5 "SIGTERM"
    [[ $(grep -c '^hintro: ' "$tmp/hintro.log") == 1 && $(grep -cF "hintro: $said" "$tmp/hintro.log") == 1 ]] ||
        fail "stderr is not the one line \"hintro: $said\""
    LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$tmp/hintro.log" && fail "a control character reached stderr"
done
echo "outsidetext: all checks passed"

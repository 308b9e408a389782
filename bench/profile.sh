#!/usr/bin/env bash
# Start-up profile in instructions, which a loaded machine does not change: hintro and the floor
# program, in the default font and in hintro's fonts (floor --fonts, what the bars compare with),
# under callgrind on a private Xvfb, each from its start until its window in front has been
# shown and drawn (ended one second after that window is mapped); then hintro again on a
# GNOME-like desktop. Prints the total and what the main parts of the start cost.
#
#   bench/profile.sh HINTRO FLOOR MAPWATCH [OUTDIR]   (cmake --build build --target profile)
# OUTDIR keeps the callgrind files for callgrind_annotate; a temporary folder unless given.
set -euo pipefail

hintro=${1:?usage: profile.sh HINTRO FLOOR MAPWATCH [OUTDIR]}
floor=${2:?usage: profile.sh HINTRO FLOOR MAPWATCH [OUTDIR]}
mapwatch=${3:?usage: profile.sh HINTRO FLOOR MAPWATCH [OUTDIR]}
me=profile
source "$(dirname "${BASH_SOURCE[0]}")/desktop.sh"
need valgrind valgrind
need callgrind_annotate valgrind
out=${4:-$tmp}
mkdir -p "$out"

profile() {   # name, title of the window in front, desktop, program [argument...]
    local name=$1 title=$2 desktop=$3
    shift 3
    env ${desktop:+XDG_CURRENT_DESKTOP=$desktop} "$mapwatch" --settle 1000 --grace 60000 "$title" -- \
        valgrind --tool=callgrind --callgrind-out-file="$out/$name.callgrind" "$@" >/dev/null 2>"$tmp/$name.err" ||
        { echo "profile: $name failed: $(tail -n 3 "$tmp/$name.err")" >&2; exit 1; }
}
profile hintro 'About Hintro! v1.1' '' "$hintro"
profile floor 'About Floor v1.1' '' "$floor"
profile floor-fonts 'About Floor v1.1' '' "$floor" --fonts
profile hintro-gnome 'About Hintro! v1.1' GNOME "$hintro"

# Inclusive instructions of a function, summed over its name's entries (0 when it never ran).
cost() {
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$1.callgrind" 2>/dev/null |
        awk -v f="$2" 'index($0, ":" f "(") && !/=>/ { gsub(",", "", $1); if ($1 > v) v = $1 } END { print v + 0 }'
}
total() { awk '/^summary:/ { print $2 }' "$out/$1.callgrind"; }
mi() { awk -v v="$1" 'BEGIN { printf "%8.2f", v / 1e6 }'; }
printf '%-58s %8s %8s %8s %8s\n' 'million instructions' hintro floor '--fonts' 'h/GNOME'
printf '%-58s %s %s %s %s\n' 'whole start, both windows drawn' \
    "$(mi "$(total hintro)")" "$(mi "$(total floor)")" "$(mi "$(total floor-fonts)")" "$(mi "$(total hintro-gnome)")"
while IFS='|' read -r label function; do
    printf '%-58s %s %s %s %s\n' "$label" "$(mi "$(cost hintro "$function")")" "$(mi "$(cost floor "$function")")" \
        "$(mi "$(cost floor-fonts "$function")")" "$(mi "$(cost hintro-gnome "$function")")"
done <<'PARTS'
  the application object, platform and theme|QApplication::QApplication
  theme plugins loaded|QPlatformThemeFactory::create
  reading the installed fonts (fontconfig)|QFontconfigDatabase::populateFontDatabase
  fontconfig's fallback searches|QFontconfigDatabase::fallbacksForFamily
  font engines made|QFontDatabasePrivate::loadEngine
  pictures read by an image reader|QImageReader::read
  pictures made from compiled-in data, once each|picture
PARTS
[[ -n ${4:-} ]] && echo "callgrind files: $out (callgrind_annotate FILE)"
exit 0

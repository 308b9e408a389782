# Shared by the bench scripts: a ratio of two figures, and a bar printed with its verdict; a bar
# not met sets $failed to 1.
failed=0
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
bar() {   # description, value, limit
    local verdict
    verdict=$(awk -v v="$2" -v l="$3" 'BEGIN { print (v <= l) ? "met" : "NOT met" }')
    printf '  %-58s %8s <= %-5s %s\n' "$1" "$2" "$3" "$verdict"
    [[ $verdict == met ]] || failed=1
}

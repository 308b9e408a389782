# Shared by the bench scripts: a ratio of two figures, a bar printed with its verdict (a bar not
# met sets $failed to 1), the run's end, which with --check ($check 1) fails when one is not, the
# configuration of a private session bus, and the opening of a bench on one.
failed=0
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
bar() {   # description, value, limit
    local verdict
    # A figure that is missing or no number is no bar met.
    verdict=$(awk -v v="$2" -v l="$3" 'BEGIN { print (v ~ /^[0-9.]+$/ && v + 0 <= l + 0) ? "met" : "NOT met" }')
    printf '  %-58s %8s <= %-5s %s\n' "$1" "$2" "$3" "$verdict"
    [[ $verdict == met ]] || failed=1
}
end_bars() {   # what the verdict calls a bar
    (( failed == 0 )) && echo "every $1 met" || echo "a $1 is NOT met"
    (( check )) && exit "$failed"
    exit 0
}

# A private session bus's configuration: where it listens, and the folder of the services it
# starts ("" for none).
bus_config() {   # LISTEN SERVICEDIR
    cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>$1</listen>
  ${2:+<servicedir>$2</servicedir>}
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
}

# The opening of a bench on a private session bus: a folder of its own, $tmp, and on the way
# out the bus started in it ($daemon, where start_search_bus set it) ended and the folder gone.
begin_bus_bench() {
    tmp=$(mktemp -d)
    daemon=
    trap end_bus_bench EXIT
    trap 'exit 1' INT TERM HUP
}
end_bus_bench() {
    [[ -n $daemon ]] && kill "$daemon" 2>/dev/null && wait "$daemon" 2>/dev/null
    rm -rf "$tmp"
}

# A private session bus whose services are PROVIDER and FLOOR under the search's names, with
# HINTRO_DRIVE_C=DRIVE for what it starts, in the script's folder $tmp: sets $daemon and $address.
start_search_bus() {   # PROVIDER FLOOR DRIVE
    mkdir -p "$tmp/services"
    printf '[D-BUS Service]\nName=org.quindral.hintro.SearchProvider\nExec=%s\n' "$(realpath "$1")" \
        >"$tmp/services/org.quindral.hintro.SearchProvider.service"
    printf '[D-BUS Service]\nName=org.quindral.hintro.SearchFloor\nExec=%s\n' "$(realpath "$2")" \
        >"$tmp/services/org.quindral.hintro.SearchFloor.service"
    bus_config "unix:dir=$tmp" "$tmp/services" >"$tmp/bus.conf"
    mkfifo "$tmp/address"
    env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY HINTRO_DRIVE_C="$3" \
        dbus-daemon --config-file="$tmp/bus.conf" --nofork --print-address=1 >"$tmp/address" 2>"$tmp/daemon.err" &
    daemon=$!
    read -r address <"$tmp/address"
}

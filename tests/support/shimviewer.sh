#!/bin/sh
# The tests' one shim viewer, put where hintro looks for a viewer (bin/notepad.exe). It notes
# each start beside itself: its process id and arguments ($0.args: the id, the count, then one
# argument a line), its environment ($0.env), its blocked and ignored signals ($0.signals) and
# its open descriptors ($0.fds); $0.args is written last and whole. Every start also appends
# "PID COUNT ARGUMENTS" to $0.runs. Then it ends as $0.end says: "stay" for at most a minute,
# "release" once $0.release exists (or after five seconds), else at once.
# The descriptors are read by the shell itself, by a pattern and in no subshell, before it opens
# anything for its notes.
fds=; for fd in /proc/$$/fd/*; do fds="$fds ${fd##*/}"; done
/usr/bin/env > "$0.env"
while read -r name value; do
    case $name in SigBlk:|SigIgn:) echo "$name $value";; esac
done < /proc/$$/status > "$0.signals"
printf '%s\n' $fds > "$0.fds"
{ echo $$; echo $#; printf '%s\n' "$@"; } > "$0.args.tmp"
/bin/mv "$0.args.tmp" "$0.args"
echo "$$ $# $*" >> "$0.runs"
PATH=/usr/bin:/bin
read -r end 2>/dev/null < "$0.end"
case $end in
stay) exec sleep 60 ;;
release)
    i=0
    while [ ! -e "$0.release" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done ;;
esac

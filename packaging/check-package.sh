#!/usr/bin/env bash
# Checks the .deb as Debian would: lintian reports no error and no warning, the package depends
# on the fonts the layout is measured for, and the manual page it carries renders cleanly.
#
#   packaging/check-package.sh BUILD-DIR
set -euo pipefail

build=${1:?usage: check-package.sh BUILD-DIR}
for tool in lintian dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (run scripts/install-deps)"; exit 1; }
done
# The newest one, which make package has just written.
deb=$(ls -t "$build"/hintro_*.deb 2>/dev/null | head -n 1 || true)
[[ -n $deb ]] || { echo "FAIL: no hintro_*.deb in $build (run make package)"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Info tags are shown for the record; an error or a warning fails the check.
echo "lintian $deb:"
status=0
lintian --fail-on error,warning --display-info "$deb" >"$tmp/lintian" 2>&1 || status=$?
grep -v '^running with root privileges' "$tmp/lintian" | sed 's/^/  /' || true
(( status == 0 )) || fail "lintian exits with $status"

depends=$(dpkg-deb -f "$deb" Depends)
grep -qE '(^|, )fonts-liberation( |,|$)' <<<"$depends" || fail "the package does not depend on fonts-liberation: $depends"

# The packaged page passes the manual page's own checks, against the package's version.
dpkg-deb -x "$deb" "$tmp/root"
page=$tmp/root/usr/share/man/man1/hintro.1.gz
if [[ -f $page ]]; then
    gzip -dc "$page" >"$tmp/hintro.1"
    "$(dirname "$0")/check-manpage.sh" page "$tmp/hintro.1" "$(dpkg-deb -f "$deb" Version)" ||
        fail "the packaged manual page"
else
    fail "the package holds no usr/share/man/man1/hintro.1.gz"
fi

if (( failures )); then exit 1; fi
echo "package $deb: all checks passed"

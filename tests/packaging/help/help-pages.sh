#!/bin/bash
# Reads every file of the help sources back out of the build's Kelvane.chm with the help
# viewer's own storage in the test prefix: each must be there and equal its source, so the
# help file is the one compiled from these sources, and a page it lacks fails.
# usage: help-pages.sh RUN LOADER PROBE CHM SOURCES
set -u
run=$1 loader=$2 probe=$3 chm=$4 sources=$5
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "help-pages.sh: no Wine prefix; run the tests through scripts/test.sh" >&2
    exit 2
fi
chm_win=$("$run" "$loader" winepath.exe -w "$chm" 2>/dev/null | tr -d '\r')
out=$(mktemp "${TMPDIR:-/tmp}/kv-help.XXXXXX")
trap 'rm -f "$out"' EXIT
failures=0 count=0
for f in "$sources"/*; do
    name=$(basename "$f")
    case $name in *.hhp) continue ;; esac
    count=$((count + 1))
    if ! "$run" "$loader" "$probe" "$chm_win" "$name" >"$out" 2>/dev/null; then
        echo "FAILED: $name cannot be read from the help file"
        failures=$((failures + 1))
    elif ! cmp -s "$f" "$out"; then
        echo "FAILED: $name in the help file differs from its source"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
done
# A page that is not there must not read as one.
if "$run" "$loader" "$probe" "$chm_win" users-guide_not-written.htm >/dev/null 2>&1; then
    echo "FAILED: a page that does not exist was read"
    failures=$((failures + 1))
fi
[ $count -gt 0 ] || { echo "FAILED: no help sources"; exit 1; }
echo "$failures failure(s) in $count files"
[ $failures -eq 0 ]

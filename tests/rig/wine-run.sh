#!/bin/bash
# Runs one Windows program under the given Wine loader in the prefix that the test run set up.
# usage: wine-run.sh LOADER PROGRAM [ARGS...]
set -u
loader=$1; shift
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "wine-run.sh: no Wine prefix; run the tests through scripts/test.sh" >&2
    exit 2
fi
exec "$loader" "$@"

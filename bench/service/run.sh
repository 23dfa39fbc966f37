#!/bin/bash
# Runs the session benchmark in a fresh Wine prefix:
#   bench/service/run.sh [--no-build] [--idle-seconds N] [sessions...]
# (default 65 s idle, 1 100 500 2000 sessions). Builds first unless --no-build is given.
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
if [ "${1:-}" = --no-build ]; then shift; else "$top/scripts/build.sh" || exit 1; fi
. "$top/scripts/wine-env.sh"
trap kv_wine_down EXIT
kv_wine_up "$root/win64" "$root/win32" || exit 1
"$KV_WINE64" "$root/win64/bin/kvbench_sessions.exe" "$@" 2>/dev/null | tr -d '\r'

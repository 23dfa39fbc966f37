#!/bin/bash
# The main job: installs what is missing, builds both bitnesses and runs the service host
# KV64.EXE in a fresh Wine prefix, showing what each of its command lines does.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
"$top/scripts/install-deps.sh" || exit 1
"$top/scripts/build.sh" || exit 1

. "$top/scripts/wine-env.sh"
trap kv_wine_down EXIT
kv_wine_up "$root/win64" "$root/win32" || exit 1

bin=$root/win64/bin
run() {
    printf '%-28s' "KV64.EXE $*"
    "$KV_WINE64" "$bin/KV64.EXE" "$@" >/dev/null 2>&1
    echo "exit code $?"
}
echo "Kelvane service host, 64-bit build: exit codes of its command lines"
run /CHECK4UPDATES
run /user-load
run /monitor
run -load
run /service

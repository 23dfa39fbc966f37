#!/bin/bash
# Installs what is missing, builds both bitnesses and runs every test of both builds under
# Wine, in one fresh prefix. Options for development:
#   --no-install      skip the package check
#   --no-build        use the trees as they are
#   --bits 64|32      run one build's tests only
#   anything else     handed to ctest (for example -R Registry)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
install=1 build=1 bits="64 32" ctest_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --no-install) install=0 ;;
        --no-build) build=0 ;;
        --bits) bits=$2; shift ;;
        *) ctest_args+=("$1") ;;
    esac
    shift
done
[ $install -eq 1 ] && { "$top/scripts/install-deps.sh" || exit 1; }
[ $build -eq 1 ] && { "$top/scripts/build.sh" || exit 1; }

. "$top/scripts/wine-env.sh"
trap kv_wine_down EXIT
kv_wine_up "$root/win64" "$root/win32" || exit 1

status=0
for b in $bits; do
    echo "=== ${b}-bit tests"
    (cd "$root/win$b" && ctest --output-on-failure -j "$(nproc)" "${ctest_args[@]}") || status=1
done
exit $status

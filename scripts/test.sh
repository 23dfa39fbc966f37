#!/bin/bash
# Installs what is missing, builds both bitnesses and runs every test of both builds under
# Wine. Each test program runs in a prefix of its own, copied from one template prefix that
# this script boots first (tests/rig/in-prefix.sh), so ctest runs them side by side.
# Options for development:
#   --no-install      skip the package check
#   --no-build        use the trees as they are
#   --bits 64|32      run one build's tests only
#   -j N              run N programs at a time (default: twice the processors, since most
#                     programs wait on real timeouts rather than on a processor)
#   anything else     handed to ctest (for example -R Registry)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
install=1 build=1 bits="64 32" jobs=$(( $(nproc) * 2 )) ctest_args=()
while [ $# -gt 0 ]; do
    case $1 in
        --no-install) install=0 ;;
        --no-build) build=0 ;;
        --bits) bits=$2; shift ;;
        -j) jobs=$2; shift ;;
        *) ctest_args+=("$1") ;;
    esac
    shift
done
[ $install -eq 1 ] && { "$top/scripts/install-deps.sh" || exit 1; }
[ $build -eq 1 ] && { "$top/scripts/build.sh" || exit 1; }

. "$top/scripts/wine-env.sh"
# The run's folder holds the template and the prefixes of the programs that failed.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/kv-tests.XXXXXX") || exit 1
finish() {
    kv_stop_xvfb
    rm -rf "$run_dir/template"
    # The watchers of the last programs remove their marks within a second or two.
    local i
    for i in $(seq 1 50); do
        compgen -G "$run_dir/*.watch.*" >/dev/null || break
        sleep 0.1
    done
    rmdir "$run_dir" 2>/dev/null || echo "prefixes of failed programs are kept in $run_dir"
}
trap finish EXIT
kv_start_xvfb || exit 1
mkdir "$run_dir/template"
kv_make_template "$run_dir/template" "$root/win64" "$root/win32" || exit 1
kv_stop_xvfb
unset DISPLAY WINEPREFIX
export KV_TEMPLATE_PREFIX=$run_dir/template KV_PREFIX_ROOT=$run_dir

status=0
for b in $bits; do
    echo "=== ${b}-bit tests"
    (cd "$root/win$b" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}") || status=1
    # What the programs did not check here, each case with its reason.
    skipped=("$run_dir"/*.skipped)
    if [ -e "${skipped[0]}" ]; then
        echo "=== ${b}-bit cases skipped, with their reasons"
        for f in "${skipped[@]}"; do
            n=${f##*/}
            sed "s/^/${n%.skipped}: /" "$f"
        done
        rm -f "${skipped[@]}"
    fi
done
exit $status

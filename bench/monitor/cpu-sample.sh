#!/bin/bash
# What one processor sample of the session monitor costs with PROCESSES processes in the
# session, against a sample of the whole computer's load, in one fresh Wine prefix.
# usage: bench/monitor/cpu-sample.sh [PROCESSES=200] [SAMPLES=500] [BITS=64]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
processes=${1:-200}
samples=${2:-500}
bits=${3:-64}
build=${KV_BUILD_ROOT:-$top/build}/win$bits/bin
[ -e "$build/bench_cpusample.exe" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. "$top/scripts/wine-env.sh"
trap kv_wine_down EXIT
kv_wine_up "${KV_BUILD_ROOT:-$top/build}/win64" "${KV_BUILD_ROOT:-$top/build}/win32" >/dev/null || exit 1
loader=$KV_WINE64; [ "$bits" = 32 ] && loader=$KV_WINE32
cd "$build"
echo "=== processor sample with $processes processes in the session, ${bits}-bit, under Wine"
"$loader" bench_cpusample.exe "$processes" "$samples" | tr -d '\r'

#!/bin/bash
# Builds the 64-bit and the 32-bit tree: build/win64/bin and build/win32/bin hold the
# deliverables and the help file Kelvane.chm, build/win64/package/Kelvane-x64.msi and
# build/win32/package/Kelvane-x86.msi the installers. KV_BUILD_ROOT chooses another root
# folder, KV_JOBS the number of parallel jobs (all processors by default).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
jobs=${KV_JOBS:-$(nproc)}
for arch in x86_64:win64 i686:win32; do
    triple=${arch%%:*}-w64-mingw32
    dir=$root/${arch##*:}
    cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchain-$triple.cmake" >/dev/null
    cmake --build "$dir" -j "$jobs" -- --no-print-directory
done

#!/bin/bash
# Runs one test command in a Wine prefix of its own: a copy of the run's template prefix
# (made by scripts/test.sh) with its own wineserver, services.exe and Xvfb display, so that
# test programs that install the service, write the product key, play sessions or send
# input run side by side without seeing each other.
# usage: in-prefix.sh NAME COMMAND [ARGS...]
#
# The prefix is removed when the command passes and kept, with its path printed, when it
# fails (KV_KEEP_PREFIX keeps every prefix). Should this script be killed (a ctest
# timeout), a watcher started apart from it ends the prefix's wineserver and the display.
set -u
name=$1; shift
if [ -z "${KV_TEMPLATE_PREFIX:-}" ] || [ ! -f "$KV_TEMPLATE_PREFIX/system.reg" ]; then
    echo "in-prefix.sh: no template prefix; run the tests through scripts/test.sh" >&2
    exit 2
fi
. "$(dirname "$0")/../../scripts/wine-env.sh"

prefix=$(mktemp -d "${KV_PREFIX_ROOT:-${TMPDIR:-/tmp}}/$name.XXXXXX") || exit 2
if ! kv_copy_prefix "$KV_TEMPLATE_PREFIX" "$prefix"; then
    echo "in-prefix.sh: could not copy the template prefix into $prefix" >&2
    exit 2
fi
export WINEPREFIX=$prefix
# The cases it skips, with their reasons, for the run's list (tests/rig/wine-run.sh).
export KV_SKIP_LOG=${KV_PREFIX_ROOT:-$prefix}/$name.skipped
kv_start_xvfb || exit 2

# The watcher outlives a killed script: it holds none of ctest's pipes and is no child of it.
# A script that ends by itself leaves the mark "done" first, and the watcher touches nothing
# (the display's process id may belong to another program by then).
mark=$(mktemp "${KV_PREFIX_ROOT:-${TMPDIR:-/tmp}}/$name.watch.XXXXXX") || exit 2
( setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
                  if [ "$(cat "$4" 2>/dev/null)" != done ]; then
                      WINEPREFIX=$2 wineserver -k 2>/dev/null; kill "$3" 2>/dev/null
                  fi
                  rm -f "$4"' \
      kv-prefix-watch "$$" "$prefix" "$KV_XVFB_PID" "$mark" </dev/null >/dev/null 2>&1 & )

kv_prefix_start
"$@"
rc=$?
if [ "$rc" -ne 0 ] && ! kill -0 "$KV_XVFB_PID" 2>/dev/null; then
    echo "in-prefix.sh: the display $DISPLAY of $name had ended before the program did" >&2
fi

wineserver -k 2>/dev/null
wineserver -w 2>/dev/null
kv_remove_server_dir
kv_stop_xvfb
echo done >"$mark"
if [ "$rc" -eq 0 ] && [ -z "${KV_KEEP_PREFIX:-}" ]; then
    rm -rf "$prefix"
else
    echo "in-prefix.sh: the prefix of $name is kept: $prefix" >&2
fi
exit "$rc"

# Sourced by the run scripts: one fresh Wine prefix (64- and 32-bit) per run, with an Xvfb
# display, a persistent wineserver and the test stand-ins installed.
#   kv_wine_up BUILD64 BUILD32   sets WINEPREFIX, DISPLAY, WINEDEBUG, WINEDLLOVERRIDES
#   kv_wine_down                 ends what kv_wine_up started and removes the prefix
# Scripts in tests/rig/prefix.d/*.sh are sourced after the prefix is booted; they may add
# to KV_SERVICE_DLLOVERRIDES and KV_SERVICE_WINEDEBUG, which the first program after the
# wineserver restart carries to services.exe (services inherit them from it).

KV_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KV_WINE64=/usr/lib/wine/wine64
KV_WINE32=/usr/lib/wine/wine
KV_XVFB_PID=
KV_PREFIX_OWNED=

kv_start_xvfb() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        KV_XVFB_PID=$!
        local i
        for i in $(seq 1 50); do
            [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
            kill -0 "$KV_XVFB_PID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$KV_XVFB_PID" 2>/dev/null; KV_XVFB_PID=
    done
    echo "wine-env: could not start Xvfb" >&2
    return 1
}

kv_wine_up() {
    export KV_BUILD64=$1 KV_BUILD32=$2
    # The display comes first: a prefix whose first window ran without one stays blank.
    kv_start_xvfb || return 1
    export WINEPREFIX
    WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/kv-prefix.XXXXXX")
    KV_PREFIX_OWNED=$WINEPREFIX
    export WINEARCH=win64
    export WINEDEBUG=-all
    # No Mono or Gecko installers: nothing here needs them.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$KV_WINE64" wineboot.exe --init >/dev/null 2>&1
    wineserver -w
    # A crashing program ends; no debugger window that could hold a test up.
    "$KV_WINE64" reg.exe add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" \
        /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
    "$KV_WINE64" reg.exe add "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug" \
        /v Debugger /t REG_SZ /d "" /f >/dev/null 2>&1
    wineserver -w
    export KV_SERVICE_DLLOVERRIDES="mscoree,mshtml="
    export KV_SERVICE_WINEDEBUG="-all"
    export KV_SERVICES_LOG=$WINEPREFIX/services.log
    local f
    for f in "$KV_TOP"/tests/rig/prefix.d/*.sh; do
        [ -e "$f" ] && . "$f"
    done
    wineserver -k 2>/dev/null; wineserver -w
    wineserver -p
    # This first program starts services.exe, which keeps its environment and stderr.
    WINEDLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES" WINEDEBUG="$KV_SERVICE_WINEDEBUG" \
        "$KV_WINE64" cmd.exe /c exit 0 >/dev/null 2>>"$KV_SERVICES_LOG"
    export WINEDLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES"
}

kv_wine_down() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
    fi
    if [ -n "$KV_XVFB_PID" ]; then
        kill "$KV_XVFB_PID" 2>/dev/null
        wait "$KV_XVFB_PID" 2>/dev/null
        KV_XVFB_PID=
    fi
    if [ -n "$KV_PREFIX_OWNED" ] && [ -z "${KV_KEEP_PREFIX:-}" ]; then
        rm -rf "$KV_PREFIX_OWNED"
    fi
    KV_PREFIX_OWNED=
}

# Sourced by the run scripts: Wine prefixes (64- and 32-bit) with the test stand-ins
# installed, an Xvfb display and a persistent wineserver with services.exe.
#   kv_wine_up BUILD64 BUILD32   one fresh prefix for this shell (the demo): sets WINEPREFIX,
#                                DISPLAY, WINEDEBUG, WINEDLLOVERRIDES and KV_SERVICES_LOG
#   kv_wine_down                 ends what kv_wine_up started and removes the prefix
#   kv_make_template DIR B64 B32 boots a prefix in DIR that is copied, never run: the test
#                                run's template (it needs DISPLAY); its wineserver is ended
#   kv_copy_prefix TEMPLATE DIR  a prefix in the empty folder DIR, copied from TEMPLATE
#   kv_start_xvfb                a display of its own: sets DISPLAY and KV_XVFB_PID
#   kv_prefix_start              starts the wineserver and services.exe of WINEPREFIX
# Scripts in tests/rig/prefix.d/*.sh are sourced after a prefix is booted; they may add
# to KV_SERVICE_DLLOVERRIDES and KV_SERVICE_WINEDEBUG, which the first program after the
# wineserver's start carries to services.exe (services inherit them from it).

KV_TOP=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KV_WINE64=/usr/lib/wine/wine64
KV_WINE32=/usr/lib/wine/wine
KV_XVFB_PID=
KV_PREFIX_OWNED=

# Xvfb takes the first free display number itself and writes it to the descriptor it is
# given once it accepts connections, so that displays started side by side never collide.
kv_start_xvfb() {
    local out i n=
    out=$(mktemp "${TMPDIR:-/tmp}/kv-display.XXXXXX") || return 1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$out" </dev/null >/dev/null 2>&1 &
    KV_XVFB_PID=$!
    for i in $(seq 1 200); do
        # The number counts once its line is complete.
        if [ "$(wc -l <"$out")" -ge 1 ]; then
            n=$(head -n 1 "$out")
            break
        fi
        kill -0 "$KV_XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    rm -f "$out"
    if [ -z "$n" ]; then
        kill "$KV_XVFB_PID" 2>/dev/null; KV_XVFB_PID=
        echo "wine-env: could not start Xvfb" >&2
        return 1
    fi
    export DISPLAY=":$n"
}

kv_stop_xvfb() {
    if [ -n "$KV_XVFB_PID" ]; then
        kill "$KV_XVFB_PID" 2>/dev/null
        wait "$KV_XVFB_PID" 2>/dev/null
        KV_XVFB_PID=
    fi
}

kv_make_template() {
    export WINEPREFIX=$1 KV_BUILD64=$2 KV_BUILD32=$3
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
    local f
    for f in "$KV_TOP"/tests/rig/prefix.d/*.sh; do
        [ -e "$f" ] && . "$f"
    done
    wineserver -k 2>/dev/null; wineserver -w
    kv_remove_server_dir
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-env: the prefix did not boot" >&2; return 1; }
}

# The system folders' files are the bulk of a prefix (1.3 GB) and no program writes them
# once the template is made: they are hard links (a copy takes 0.1 s instead of 2 to 3 s),
# or copies where the file system cannot link them. Everything else is copied.
kv_copy_prefix() {
    local src=$1 dst=$2 e
    cp -a "$src/.update-timestamp" "$src"/*.reg "$src/dosdevices" "$dst/" || return 1
    mkdir "$dst/drive_c" "$dst/drive_c/windows" || return 1
    for e in "$src"/drive_c/*; do
        [ "${e##*/}" = windows ] || cp -a "$e" "$dst/drive_c/" || return 1
    done
    for e in "$src"/drive_c/windows/*; do
        case ${e##*/} in
            system32|syswow64|winsxs)
                cp -al "$e" "$dst/drive_c/windows/" 2>/dev/null ||
                    { rm -rf "$dst/drive_c/windows/${e##*/}"; cp -a --reflink=auto "$e" "$dst/drive_c/windows/"; } ||
                    return 1 ;;
            *) cp -a "$e" "$dst/drive_c/windows/" || return 1 ;;
        esac
    done
}

# The folder of the ended wineserver of WINEPREFIX, which it leaves behind in the temporary
# folder; the prefix's file "wineserver" names it.
kv_remove_server_dir() {
    local name
    name=$(cat "$WINEPREFIX/wineserver" 2>/dev/null)
    case $name in
        wine-[A-Za-z0-9]*) rm -rf "${TMPDIR:-/tmp}/$name" "/tmp/$name" ;;
    esac
}

kv_prefix_start() {
    export KV_SERVICES_LOG=$WINEPREFIX/services.log
    wineserver -p
    # This first program starts services.exe, which keeps its environment and stderr.
    WINEDLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES" WINEDEBUG="$KV_SERVICE_WINEDEBUG" \
        "$KV_WINE64" cmd.exe /c exit 0 >/dev/null 2>>"$KV_SERVICES_LOG"
    export WINEDLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES"
}

kv_wine_up() {
    # The display comes first: a prefix whose first window ran without one stays blank.
    kv_start_xvfb || return 1
    local dir
    dir=$(mktemp -d "${TMPDIR:-/tmp}/kv-prefix.XXXXXX") || return 1
    KV_PREFIX_OWNED=$dir
    kv_make_template "$dir" "$1" "$2" || return 1
    kv_prefix_start
}

kv_wine_down() {
    if [ -n "${WINEPREFIX:-}" ]; then
        wineserver -k 2>/dev/null
        wineserver -w 2>/dev/null
        kv_remove_server_dir
    fi
    kv_stop_xvfb
    if [ -n "$KV_PREFIX_OWNED" ] && [ -z "${KV_KEEP_PREFIX:-}" ]; then
        rm -rf "$KV_PREFIX_OWNED"
    fi
    KV_PREFIX_OWNED=
}

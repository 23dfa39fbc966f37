#!/bin/bash
# The main job: installs what is missing, builds both bitnesses and, in a fresh Wine prefix,
# installs and starts the service "Kelvane" with KV64.EXE and short timeouts ("Timeout" 1,
# "MessageTimeout" 1, "FullScreen" 1) while the terminal-services stand-in plays two
# logged-on sessions: alice stays idle and is warned by the session monitor's full-screen
# box, then logged off; bob reports activity every 20 s and is kept. A screenshot of the
# warning is saved as a PNG file, whose path is printed. Then it stops and removes the
# service and prints the events it reported.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
root=${KV_BUILD_ROOT:-$top/build}
"$top/scripts/install-deps.sh" || exit 1
"$top/scripts/build.sh" || exit 1

. "$top/scripts/wine-env.sh"
trap kv_wine_down EXIT
kv_wine_up "$root/win64" "$root/win32" || exit 1
# The warning box is photographed with its title bar.
kv_wine_draw_frames KV64.EXE

bin=$root/win64/bin
host() {
    echo "> KV64.EXE $*"
    "$KV_WINE64" "$bin/KV64.EXE" "$@" >/dev/null 2>&1
    echo "  exit code $?"
}
state() {
    "$KV_WINE64" sc.exe query Kelvane 2>/dev/null | tr -d '\r' | sed -n 's/^ *STATE *: *[0-9]* *\(.*\)$/  state: \1/p' |
        grep . || echo "  state: not installed"
}
config() {
    # Wine keeps the service manager's database in the registry.
    "$KV_WINE64" reg.exe query 'HKLM\System\CurrentControlSet\Services\Kelvane' 2>/dev/null | tr -d '\r' |
        grep -E '^ +(ImagePath|Start|Type|ObjectName) ' | sed 's/^ */  /'
}
wait_state() {
    local i
    for i in $(seq 1 50); do
        "$KV_WINE64" sc.exe query Kelvane 2>/dev/null | grep -q "STATE.*$1" && return 0
        sleep 0.2
    done
    return 1
}
mark=$(stat -c %s "$KV_SERVICES_LOG" 2>/dev/null || echo 0)

sessions() { "$KV_WINE64" "$bin/kvdemo_sessions.exe" "$@" 2>/dev/null | tr -d '\r'; }
product='HKLM\SOFTWARE\Tessaro\Kelvane'
setting() { "$KV_WINE64" reg.exe add "$product" /v "$1" /t REG_DWORD /d "$2" /f >/dev/null 2>&1; }

# The sessions' activity is scripted. The mouse is not monitored: Wine reports a mouse move
# to the input hooks whenever a window opens under the pointer, and the full-screen warning
# covers it, so that the warning itself would count as alice's activity.
echo "== Settings: Enable 1, Timeout 1, MessageTimeout 1, FullScreen 1, MonitorMouse 0, ApplyTo alice and bob"
for kv in Enable=1 Timeout=1 MessageTimeout=1 FullScreen=1 MonitorMouse=0 MonitorCPU=0 Shutdown=0; do
    setting "${kv%=*}" "${kv#*=}"
done
"$KV_WINE64" reg.exe add "$product\ApplyTo" /v 1 /d alice /f >/dev/null 2>&1
"$KV_WINE64" reg.exe add "$product\ApplyTo" /v 2 /d bob /f >/dev/null 2>&1
"$KV_WINE64" reg.exe add "$product\Exclude" /f >/dev/null 2>&1
echo "== Two logged-on sessions: 3 bob (works at this desktop every 20 s), then 2 alice (idle)"
# Every session of the stand-in shares this one desktop, where only one monitor can run:
# bob's comes first and gets the desktop's input.
sessions script bob:3

echo "== Install and start the service"
host /load-silent
wait_state RUNNING
state
sleep 3
sessions add alice:2
echo "> control 128 to the service (alice has logged on)"
sessions reload || echo "  the service did not take control 128"
config
echo "== A second install leaves it as it is"
host /load-silent
state

echo "== What the sessions saw (seconds after the start)"
# The camera waits for the warning box of the session monitor and saves the screen with it.
shot=$root/win64/demo-warning.png shot_log=$(mktemp) shot_said=0
rm -f "$shot"
"$KV_WINE64" "$bin/kvdemo_shot.exe" "$("$KV_WINE64" winepath.exe -w "$shot" 2>/dev/null | tr -d '\r')" 150 \
    >"$shot_log" 2>/dev/null &
shot_pid=$!
start=$(date +%s) shown=0 last_activity=-20
while :; do
    now=$(( $(date +%s) - start ))
    if [ $((now - last_activity)) -ge 20 ] && [ $now -lt 150 ]; then
        sessions activity && echo "  +${now}s bob is active (Shift pressed on the desktop of his monitor)"
        last_activity=$now
    fi
    if [ $shot_said -eq 0 ] && [ -s "$shot_log" ]; then
        echo "  +${now}s the monitor shows the warning box: $(head -n 1 "$shot_log" | tr -d '\r')"
        shot_said=1
    fi
    mapfile -t records < <(sessions records | grep -E '^[0-9]+ (message|logoff) ')
    while [ $shown -lt ${#records[@]} ]; do
        echo "  +${now}s ${records[$shown]#* }"
        shown=$((shown + 1))
    done
    [ $now -ge 150 ] && break
    sleep 1
done
echo "  +$(( $(date +%s) - start ))s bob's session is still there: $(sessions records | grep -c 'logoff session 3') log-offs of session 3"
wait "$shot_pid" 2>/dev/null
if [ -s "$shot" ]; then
    echo "== Screenshot of the warning box: $shot"
else
    echo "== No screenshot of the warning box: $(head -n 1 "$shot_log" | tr -d '\r')"
fi
rm -f "$shot_log"

echo "== Stop it"
echo "> sc stop Kelvane"
"$KV_WINE64" sc.exe stop Kelvane >/dev/null 2>&1
wait_state STOPPED
state
echo "== Remove it"
host /unload-silent
state

echo "== Events the service reported"
# The texts of the message table source that is compiled into the engine library, by code.
declare -A texts
code= next=0
while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
        MessageId=*) code=$((${line#MessageId=})) ;;
        Language=*) next=1 ;;
        *) [ $next -eq 1 ] && texts[$code]=$line; next=0 ;;
    esac
done <"$top/engine/res/EventMessages.mc"
# Wine writes every ReportEventW call of the service process to the services' trace: a
# fixme line with type and id, then one eventlog line per insertion string.
print_event() {
    [ -n "$id" ] || return
    local kind text=${texts[$((16#$id & 0xFFFF))]:-}
    case $type in
        0004) kind=information ;; 0002) kind=warning ;; 0001) kind=error ;; *) kind="type $type" ;;
    esac
    text=${text//%1/${inserts[0]:-}}
    text=${text//%2/${inserts[1]:-}}
    printf '  0x%s %-11s %s\n' "${id^^}" "$kind" "$text"
}
id= type= inserts=()
while IFS= read -r line; do
    case $line in
        *:fixme:advapi:ReportEventW\ \(*)
            print_event
            type=$(sed 's/.*ReportEventW ([0-9A-Fa-f]*,0x\([0-9a-f]*\),.*/\1/' <<<"$line")
            id=$(sed 's/.*ReportEventW ([0-9A-Fa-f]*,0x[0-9a-f]*,0x[0-9a-f]*,0x\([0-9a-f]*\),.*/\1/' <<<"$line")
            inserts=() ;;
        *:trace:eventlog:ReportEventW\ L\"*)
            line=${line#*ReportEventW L\"}
            inserts+=("${line%\"}") ;;
    esac
done < <(tail -c +$((mark + 1)) "$KV_SERVICES_LOG" | tr -d '\r')
print_event

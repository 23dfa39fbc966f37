#!/bin/bash
# Session monitor benchmark: the monitor (the service host with "/monitor") against a bare
# message-loop program built the same way, in one fresh Wine prefix, side by side.
# Prints each one's CPU time while idle, its CPU time per input event and its memory, and
# the differences; a third bare program with a one-second timer shows what such a tick
# costs by itself, and a fourth one with the monitor's low-level hooks, which only pass each
# event on, what the hooks cost by themselves (its input figures come from a second burst, in
# which its hook is first in the chain as the monitor's is in the first). Per input event
# means per call that the hooks received, counted by the hook library in both programs. Then the latency from an input event to the session's activity event,
# each event the first after an idle second.
# usage: bench/monitor/run.sh [IDLE_SECONDS=60] [INPUT_EVENTS=2000] [BITS=64] [LATENCY_EVENTS=1000]
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
idle_s=${1:-60}
events=${2:-2000}
bits=${3:-64}
latency_events=${4:-1000}
build=${KV_BUILD_ROOT:-$top/build}/win$bits/bin
session=7399
[ -x "$build/KV$bits.EXE" ] && [ -e "$build/bench_bare.exe" ] || { echo "build first: scripts/build.sh" >&2; exit 1; }
. "$top/scripts/wine-env.sh"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; kv_wine_down; }
trap cleanup EXIT
kv_wine_up "${KV_BUILD_ROOT:-$top/build}/win64" "${KV_BUILD_ROOT:-$top/build}/win32" >/dev/null || exit 1
loader=$KV_WINE64; [ "$bits" = 32 ] && loader=$KV_WINE32
hz=$(getconf CLK_TCK)

# Monitoring on, so that every input event goes the whole way to the activity event.
"$loader" reg.exe add 'HKLM\SOFTWARE\Tessaro\Kelvane' /v Enable /t REG_DWORD /d 1 /f >/dev/null 2>&1

cd "$build"
"$loader" bench_bare.exe & bare=$!; pids+=($bare)
"$loader" bench_bare.exe /engine & eng=$!; pids+=($eng)
"$loader" bench_bare.exe /timer & tmr=$!; pids+=($tmr)
"$loader" bench_bare.exe /hook & hk=$!; pids+=($hk)
# The monitor is started as the service starts it, with its signals, by a host that plays
# the service; the monitor ends with the host.
"$loader" bench_input.exe /host $session & host=$!; pids+=($host)
sleep 5
mon=$(pgrep -f "/monitor:$session" | head -n 1)
[ -n "$mon" ] || { echo "the monitor did not start" >&2; exit 1; }

# Processor time in microseconds: the run time the scheduler accounts to each of the
# process's threads (nanoseconds), or user + system time at clock-tick resolution where the
# kernel keeps no such figure.
if [ -r /proc/self/schedstat ]; then
    resolution="scheduler run time (1 us)"
    cpu() { cat /proc/$1/task/*/schedstat 2>/dev/null | awk '{ns += $1} END {printf "%d\n", ns / 1000}'; }
else
    resolution="clock tick ($((1000 / hz)) ms)"
    cpu() { awk -v hz="$hz" '{printf "%d\n", ($14 + $15) * 1000000 / hz}' "/proc/$1/stat"; }
fi
mem() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }          # resident, KB
ms() { awk -v us="$1" 'BEGIN {printf "%.1f", us / 1000}'; }

hookcalls() { "$loader" bench_input.exe /hookcalls "$1" | tr -d '\r'; }

b0=$(cpu $bare); e0=$(cpu $eng); t0=$(cpu $tmr); h0=$(cpu $hk); m0=$(cpu $mon)
sleep "$idle_s"
b1=$(cpu $bare); e1=$(cpu $eng); t1=$(cpu $tmr); h1=$(cpu $hk); m1=$(cpu $mon)
hc1=$(hookcalls bench_bare.exe); mc1=$(hookcalls "KV$bits.EXE")
"$loader" bench_input.exe $session "$events" 1
b2=$(cpu $bare); e2=$(cpu $eng); t2=$(cpu $tmr); m2=$(cpu $mon)
mc2=$(hookcalls "KV$bits.EXE")
mon_calls=$((mc2 - mc1))
bare_rss=$(mem $bare); eng_rss=$(mem $eng); tmr_rss=$(mem $tmr); hk_rss=$(mem $hk); mon_rss=$(mem $mon)
# Low-level hooks form one chain: the hook installed last is called first, and passes each
# event on to the other program's hook, which costs it more than its own call. The monitor's
# hook was installed last for the burst above; for a second burst the bare program's hook is
# installed anew, so that it too is measured first in the chain.
kill "$hk" 2>/dev/null; wait "$hk" 2>/dev/null
"$loader" bench_bare.exe /hook & hk=$!; pids+=($hk)
sleep 3
hb1=$(cpu $hk); hc1=$(hookcalls bench_bare.exe)
"$loader" bench_input.exe $session "$events" 1 >/dev/null
hb2=$(cpu $hk); hc2=$(hookcalls bench_bare.exe)
hook_calls=$((hc2 - hc1))
# The images' share of the monitor's memory: the engine library's, and the terminal-services
# stand-in's, which the monitor maps in place of the system's wtsapi32.dll.
read -r _ mon_engine_kb _ mon_wts_kb < <(python3 "$top/bench/monitor/image_rss.py" "$mon" \
    "$build/KV$bits.dll" "$build/wtsapi32.dll" | tr '\n' ' ')

bare_idle=$(ms $((b1 - b0))); eng_idle=$(ms $((e1 - e0))); tmr_idle=$(ms $((t1 - t0))); hk_idle=$(ms $((h1 - h0)))
mon_idle=$(ms $((m1 - m0)))
bare_in=$(ms $((b2 - b1))); eng_in=$(ms $((e2 - e1))); tmr_in=$(ms $((t2 - t1))); hk_in=$(ms $((hb2 - hb1)))
mon_in=$(ms $((m2 - m1)))
commit=$(git -C "$top" rev-parse --short HEAD 2>/dev/null)
git -C "$top" diff --quiet HEAD 2>/dev/null || commit="$commit with uncommitted changes"
echo "=== session monitor vs bare message loop, ${bits}-bit, under Wine, source at commit ${commit:-unknown}"
row="%-34s %10s %12s %12s %12s %10s\n"
printf "$row" "" "bare" "bare+engine" "bare+timer" "bare+hook" "monitor"
printf "$row" "CPU while idle for ${idle_s} s (ms)" "$bare_idle" "$eng_idle" "$tmr_idle" "$hk_idle" "$mon_idle"
printf "$row" "CPU for $events input events (ms)" "$bare_in" "$eng_in" "$tmr_in" "$hk_in" "$mon_in"
printf "$row" "hook calls for the input events" "" "" "" "$hook_calls" "$mon_calls"
awk -v h="$((hb2 - hb1))" -v m="$((m2 - m1))" -v nh="$hook_calls" -v nm="$mon_calls" \
    'BEGIN { ph = nh ? h / nh : 0; pm = nm ? m / nm : 0
             printf "%-34s %10s %12s %12s %12.1f %10.1f\n", "CPU per hook call (us)", "", "", "", ph, pm
             printf "monitor per hook call / bare+hook per hook call: %s (target: at most 2)\n", ph ? sprintf("%.2f", pm / ph) : "-" }'
printf "$row" "resident memory (KB)" "$bare_rss" "$eng_rss" "$tmr_rss" "$hk_rss" "$mon_rss"
printf "$row" "  of which the engine library" "" "" "" "" "$mon_engine_kb"
printf "$row" "  of which the wtsapi32 stand-in" "" "" "" "" "$mon_wts_kb"
echo "processor time read as: $resolution; idle difference to bare $(ms $(( (m1 - m0) - (b1 - b0) ))) ms" \
     "over ${idle_s} s; memory difference to bare $((mon_rss - bare_rss)) KB, without the stand-in" \
     "$((mon_rss - mon_wts_kb - bare_rss)) KB, to bare+engine $((mon_rss - eng_rss)) KB," \
     "to bare+hook $((mon_rss - hk_rss)) KB" \
     "(targets: idle indistinguishable, memory within 1024 KB)"

# One monitor per desktop: the latency run's own host starts the next one once this has gone.
kill "$host" 2>/dev/null; wait "$host" 2>/dev/null
for i in $(seq 1 50); do kill -0 "$mon" 2>/dev/null || break; sleep 0.1; done
[ "$latency_events" -gt 0 ] && "$loader" bench_input.exe /latency $((session + 1)) "$latency_events" | tr -d '\r'


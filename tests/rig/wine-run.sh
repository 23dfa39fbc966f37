#!/bin/bash
# Runs one Windows program under the given Wine loader in the prefix that the test run set up.
# usage: wine-run.sh LOADER PROGRAM [ARGS...]
#
# The program's output is passed on through pipes of this script's own, not handed over:
# Wine starts helper processes on demand (the desktop's explorer.exe, for one) that inherit
# the standard handles of the program that needed them and live on after it, often until no
# Wine program is left. Had they inherited ctest's pipes, ctest would wait for them, and a
# program that had long ended would be reported at its neighbours' end or as timed out.
# This script ends when the program has ended and its output is read.
#
# Should the program itself stay in its exit once its results are out, it gets KV_EXIT_GRACE
# seconds (30); after that its threads' states are printed, it is killed, and the exit code
# follows the printed results: 1 when a test failed, else 0. A program that prints no
# results keeps its own exit code, as a crash must.
#
# With KV_SKIP_LOG set, every case the program skipped is appended to that file as one line,
# "Suite.Case: reason", so that the run can list what it did not check.
set -u
loader=$1; shift
if [ -z "${WINEPREFIX:-}" ] || [ ! -d "$WINEPREFIX" ]; then
    echo "wine-run.sh: no Wine prefix; run the tests through scripts/test.sh" >&2
    exit 2
fi
grace=${KV_EXIT_GRACE:-30}

fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/out" "$fifo_dir/err"
"$loader" "$@" >"$fifo_dir/out" 2>"$fifo_dir/err" &
pid=$!
# Both ends are open before the names go: the program opens out, then err.
exec 3<"$fifo_dir/out"
exec 4<"$fifo_dir/err"
rm -rf "$fifo_dir"
cat <&4 >&2 &
err_pid=$!
exec 4<&-
# Ends the copy of stderr: what the program wrote is through by now, and helpers that
# inherited the pipe must not hold this script's stderr.
end_err() {
    sleep 0.2
    kill "$err_pid" 2>/dev/null
    wait "$err_pid" 2>/dev/null
}

summary=0 failed=0 since=0 eof=0 buf=""
case_name="" skipping=0 skip_reason=""
alive() {
    kill -0 "$pid" 2>/dev/null || return 1
    local state
    state=$(cut -d' ' -f3 /proc/"$pid"/stat 2>/dev/null) || return 1
    [ "$state" != Z ]
}
note_line() {
    printf '%s\n' "$1"
    local line=${1%$'\r'}
    case "$line" in
        "[  PASSED  ] "*) summary=1 ;;
        "[  FAILED  ] "*) failed=1 ;;
    esac
    [ -n "${KV_SKIP_LOG:-}" ] || return 0
    case "$line" in
        "[ RUN      ] "*) case_name=${line#"[ RUN      ] "} skipping=0 skip_reason="" ;;
        *": Skipped") [ -n "$case_name" ] && skipping=1 ;;
        "[  SKIPPED ] "*)
            if [ "$skipping" = 1 ]; then
                printf '%s: %s\n' "$case_name" "${skip_reason:-no reason given}" >>"$KV_SKIP_LOG"
            fi
            case_name="" skipping=0 skip_reason="" ;;
        *) [ "$skipping" = 1 ] && [ -n "$line" ] && skip_reason="${skip_reason:+$skip_reason }$line" ;;
    esac
    return 0
}
while :; do
    if [ "$eof" = 0 ]; then
        if IFS= read -r -t 1 -u 3 line; then
            note_line "$buf$line"
            buf=""
            continue
        else
            r=$?
        fi
        # A timed-out read hands over the part of a line it has read so far.
        buf="$buf$line"
        if [ "$r" -le 128 ]; then
            eof=1
            [ -n "$buf" ] && printf '%s' "$buf"
            buf=""
        fi
    else
        sleep 1
    fi
    if ! alive; then
        break
    fi
    if [ "$summary" = 1 ]; then
        since=$((since + 1))
        if [ "$since" -ge "$grace" ]; then
            [ -n "$buf" ] && printf '%s\n' "$buf"
            echo "wine-run.sh: the program did not end ${grace} s after its results; its threads:" >&2
            for t in /proc/"$pid"/task/*; do
                [ -r "$t/stat" ] || continue
                echo "  $(basename "$t") $(cut -d' ' -f3 "$t/stat" 2>/dev/null) $(cat "$t/wchan" 2>/dev/null)" >&2
            done
            kill -KILL "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
            end_err
            exec 3<&-
            exit "$failed"
        fi
    fi
done
wait "$pid"
rc=$?
# What the program wrote last, before it ended.
if [ "$eof" = 0 ]; then
    while :; do
        if IFS= read -r -t 0.2 -u 3 line; then
            printf '%s\n' "$buf$line"
            buf=""
            continue
        fi
        buf="$buf$line"
        break
    done
    [ -n "$buf" ] && printf '%s' "$buf"
fi
end_err
exec 3<&-
exit "$rc"

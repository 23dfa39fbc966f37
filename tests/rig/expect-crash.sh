#!/bin/bash
# Runs a crashing test program and passes only when it exits with the crash exit code (86)
# and says so on stderr: a crash must never look like a pass.
set -u
err=$(mktemp)
"$@" 2>"$err" >/dev/null
rc=$?
if [ "$rc" -eq 86 ] && grep -q "unhandled exception" "$err"; then
    rm -f "$err"; echo "crash reported as failure (exit $rc)"; exit 0
fi
echo "expected exit code 86 and a crash report, got exit $rc:" >&2
cat "$err" >&2; rm -f "$err"; exit 1

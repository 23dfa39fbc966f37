#!/bin/bash
# Prints the option set's table with the real kvsettings_dump in the test prefix, then runs
# a check with the table's file as its last argument.
# usage: with-settings.sh RUN LOADER DUMP CHECK [ARGS...]
set -u
run=$1 loader=$2 dump=$3; shift 3
table=$(mktemp "${TMPDIR:-/tmp}/kv-settings.XXXXXX")
trap 'rm -f "$table"' EXIT
if ! "$run" "$loader" "$dump" 2>/dev/null | tr -d '\r' >"$table" || ! grep -q '^setting' "$table"; then
    echo "kvsettings_dump printed no table" >&2
    exit 1
fi
"$@" "$table"

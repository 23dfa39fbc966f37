# Sourced by wine-env.sh: the terminal-services stand-in replaces wtsapi32.dll for every
# program of the prefix, services included. It goes into the system directories (for
# loads by full path) and stays beside the programs (for imports); Wine prefers it to its
# own through the override that services.exe and every later program carry.
kv_wts_installed=
for kv_wts_pair in "${KV_BUILD64:-}:system32" "${KV_BUILD32:-}:syswow64"; do
    kv_wts_build=${kv_wts_pair%:*}
    kv_wts_dir=$WINEPREFIX/drive_c/windows/${kv_wts_pair##*:}
    if [ -n "$kv_wts_build" ] && [ -f "$kv_wts_build/bin/wtsapi32.dll" ] && [ -d "$kv_wts_dir" ]; then
        cp -f "$kv_wts_build/bin/wtsapi32.dll" "$kv_wts_dir/wtsapi32.dll" && kv_wts_installed=1
    fi
done
if [ -n "$kv_wts_installed" ]; then
    KV_SERVICE_DLLOVERRIDES="$KV_SERVICE_DLLOVERRIDES;wtsapi32=n,b"
fi
unset kv_wts_installed kv_wts_pair kv_wts_build kv_wts_dir

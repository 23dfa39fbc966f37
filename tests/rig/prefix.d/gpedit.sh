# Sourced by wine-env.sh: the Group Policy Object browser stand-in (gpedit.dll, which Wine
# lacks) goes into the system directory of each bitness, where the settings utility loads
# it by full path.
for kv_gpedit_pair in "${KV_BUILD64:-}:system32" "${KV_BUILD32:-}:syswow64"; do
    kv_gpedit_build=${kv_gpedit_pair%:*}
    kv_gpedit_dir=$WINEPREFIX/drive_c/windows/${kv_gpedit_pair##*:}
    if [ -n "$kv_gpedit_build" ] && [ -f "$kv_gpedit_build/bin/gpedit.dll" ] && [ -d "$kv_gpedit_dir" ]; then
        cp -f "$kv_gpedit_build/bin/gpedit.dll" "$kv_gpedit_dir/gpedit.dll"
    fi
done
unset kv_gpedit_pair kv_gpedit_build kv_gpedit_dir

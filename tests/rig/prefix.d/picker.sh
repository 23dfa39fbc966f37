# Sourced by wine-env.sh: registers the directory object picker stand-in of each build as the
# in-process server of CLSID_DsObjectPicker, in the 64-bit and the 32-bit registry view,
# in place of the prefix's own.
kv_register_picker_standin() {
    local dll=$1 view=$2
    [ -f "$dll" ] || return 0
    local winpath key="HKLM\\Software\\Classes\\CLSID\\{17D6CCD8-3B7B-11D2-B9E0-00C04FD8DBF7}\\InprocServer32"
    winpath=$("$KV_WINE64" winepath.exe -w "$dll" 2>/dev/null | tr -d '\r')
    "$KV_WINE64" reg.exe add "$key" /ve /t REG_SZ /d "$winpath" /f "/reg:$view" >/dev/null 2>&1
    "$KV_WINE64" reg.exe add "$key" /v ThreadingModel /t REG_SZ /d Both /f "/reg:$view" >/dev/null 2>&1
}
kv_register_picker_standin "${KV_BUILD64:-}/bin/kvpicker_standin.dll" 64
kv_register_picker_standin "${KV_BUILD32:-}/bin/kvpicker_standin.dll" 32

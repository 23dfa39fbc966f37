# Sourced by wine-env.sh: registers the Group Policy Object stand-in of each build as the
# in-process server of CLSID_GroupPolicyObject, in the 64-bit and the 32-bit registry view.
kv_register_gpo_standin() {
    local dll=$1 view=$2
    [ -f "$dll" ] || return 0
    local winpath key="HKLM\\Software\\Classes\\CLSID\\{EA502722-A23D-11D1-A7D3-0000F87571E3}\\InprocServer32"
    winpath=$("$KV_WINE64" winepath.exe -w "$dll" 2>/dev/null | tr -d '\r')
    "$KV_WINE64" reg.exe add "$key" /ve /t REG_SZ /d "$winpath" /f "/reg:$view" >/dev/null 2>&1
    "$KV_WINE64" reg.exe add "$key" /v ThreadingModel /t REG_SZ /d Both /f "/reg:$view" >/dev/null 2>&1
}
kv_register_gpo_standin "${KV_BUILD64:-}/bin/kvgpo_standin.dll" 64
kv_register_gpo_standin "${KV_BUILD32:-}/bin/kvgpo_standin.dll" 32

# Test programs that save screenshots draw their own title bars: there is no window
# manager on the test display. Only the programs named here are affected.
for kv_exe in toolkit_dlg.exe toolkit_dlg_drag.exe; do
    "$KV_WINE64" reg.exe add "HKCU\\Software\\Wine\\AppDefaults\\$kv_exe\\X11 Driver" \
        /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
done
unset kv_exe

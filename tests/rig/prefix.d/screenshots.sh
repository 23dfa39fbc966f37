# Sourced by wine-env.sh: programs whose windows are photographed get their frames drawn by
# Wine. With no window manager on the Xvfb display, Wine draws title bars and borders only
# for unmanaged windows, set per program under AppDefaults so that no other program changes.
#   kv_wine_draw_frames PROGRAM.exe...   the same for more programs (the demo's KV64.EXE)
kv_wine_draw_frames() {
    local app
    for app in "$@"; do
        "$KV_WINE64" reg.exe add "HKCU\\Software\\Wine\\AppDefaults\\$app\\X11 Driver" \
            /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    done
}
kv_wine_draw_frames toolkit_msgex.exe engine_warning.exe toolkit_dlg.exe toolkit_dlg_drag.exe \
    engine_config_about.exe
# Links of the mini-HTML controls are drawn in the system's hot-tracking colour. Wine's light
# theme makes it a pale grey that can hardly be told from the dialog's face; the pictures
# show Windows' own default blue instead.
"$KV_WINE64" reg.exe add "HKCU\\Control Panel\\Colors" /v HotTrackingColor /t REG_SZ /d "0 102 204" /f \
    >/dev/null 2>&1

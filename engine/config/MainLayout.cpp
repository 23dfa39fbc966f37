// Resizing table of the settings dialog.
#include "engine/config/MainLayout.h"
#include "engine/res/ConfigRes.h"
#include <windows.h>

int GetMainResizeMoves(int dx, int dy, CtrlMove* pMoves)
{
    const int h = dx / 2;  // rounded toward zero
    const CtrlMove moves[kMainResizeMoves] = {
        {IDC_CFG_TARGET, 0, 0, dx, 0},
        {IDC_CFG_HELP, dx, 0, 0, 0},
        {IDC_CFG_ABOUT, dx, 0, 0, 0},
        {IDC_CFG_APPLY, dx, 0, 0, 0},
        {IDOK, dx, 0, 0, 0},
        {IDC_CFG_EXPORT, dx, 0, 0, 0},
        {IDC_CFG_IMPORT, dx, 0, 0, 0},
        {IDC_CFG_RESTORE_DEFAULTS, dx, 0, 0, 0},
        {IDC_CFG_INCLUDE, 0, 0, h, dy},
        {IDC_CFG_EXCLUDE, h, 0, dx - h, dy},
        {IDC_CFG_EXCLUDE_LABEL, h, 0, 0, 0},
        {IDC_CFG_EXCLUDE_ADD, h, 0, 0, 0},
        {IDC_CFG_EXCLUDE_REMOVE, h, 0, 0, 0},
        {IDC_CFG_SHUTDOWN, 0, dy, 0, 0},
        {IDC_CFG_SHUTDOWN_TEXT1, 0, dy, 0, 0},
        {IDC_CFG_SHUTDOWN_TIMEOUT, 0, dy, 0, 0},
        {IDC_CFG_SHUTDOWN_TIMEOUT_SPIN, 0, dy, 0, 0},
        {IDC_CFG_SHUTDOWN_TEXT2, 0, dy, 0, 0},
        {IDC_CFG_SHUTDOWN_ACTION, 0, dy, 0, 0},
        {IDC_CFG_STATUS_GROUP, 0, dy, dx, 0},
        {IDC_CFG_STATUS_LINE1, 0, dy, dx, 0},
        {IDC_CFG_STATUS_LINE2, 0, dy, dx, 0},
    };
    for (int i = 0; i < kMainResizeMoves; ++i)
        pMoves[i] = moves[i];
    return kMainResizeMoves;
}

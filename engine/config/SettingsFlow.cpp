// Store, apply, leave and remove decisions of the settings dialog.
#include "engine/config/SettingsFlow.h"
#include "engine/res/ConfigRes.h"
#include "engine/res/ServiceRes.h"
#include <wchar.h>

namespace {

const int kServiceStartPolls = 20;
const DWORD kServiceStartPollMs = 500;

int IsTargetGPO(const SettingsModel& m)
{
    return m.config.IsGPO();
}

// The dialog's number fields in their tab order, with the text that tells their range.
const struct {
    const wchar_t* pszSetting;
    int nRangeStringId;
} kNumberFields[] = {
    {MyOpts::pszPercentCPU, IDS_CFG_RANGE_PERCENT_CPU},
    {MyOpts::pszIdleTimeout, IDS_CFG_RANGE_IDLE_TIMEOUT},
    {MyOpts::pszMsgTimeout, IDS_CFG_RANGE_MSG_TIMEOUT},
    {MyOpts::pszShutdownTimeout, IDS_CFG_RANGE_SHUTDOWN_TIMEOUT},
};

} // namespace

int AskApplyChanges(SettingsModel& m, SettingsFlowOps& ops)
{
    if (!m.opts.IsDifferent(&m.optsSaved))
        return 1;
    switch (ops.Box(MB_ICONEXCLAMATION | MB_YESNOCANCEL, IDS_CFG_APPLY_CHANGES, nullptr)) {
    case IDYES:
        return SaveSettings(m, ops) ? 1 : 0;
    case IDNO:
        return 1;
    default:
        return 0;
    }
}

int CheckNumberFields(SettingsFlowOps& ops)
{
    for (const auto& field : kNumberFields) {
        const SettingInfo* pInfo = MyOpts::FindSetting(field.pszSetting);
        int n = 0;
        if (pInfo && ops.ReadNumberField(field.pszSetting, &n) && MyOpts::CheckRange(pInfo, n) == RangeInside)
            continue;
        ops.FocusSetting(field.pszSetting);
        ops.BoxRange(field.nRangeStringId, pInfo ? pInfo->nMin : 0, pInfo ? pInfo->nMax : 0);
        return 0;
    }
    return 1;
}

int SaveSettings(SettingsModel& m, SettingsFlowOps& ops)
{
    if (m.opts.bPolicy) {
        ops.Box(MB_ICONERROR, IDS_CFG_USE_GROUP_POLICY, nullptr);
        return 0;
    }
    if (!CheckNumberFields(ops))
        return 0;
    ops.StoreConfig(m.config);
    wcsncpy(m.opts.szGPOPath, m.config.szGPOPath, MyOpts::nPathChars - 1);
    m.opts.szGPOPath[MyOpts::nPathChars - 1] = 0;
    // Into a GPO only what was changed here goes: the rest stays as the GPO holds it.
    m.opts.pStoreBase = IsTargetGPO(m) ? &m.optsSaved : nullptr;
    int bStored = ops.StoreOpts(m.opts);
    m.opts.pStoreBase = nullptr;
    if (bStored) {
        wcscpy(m.optsSaved.szGPOPath, m.opts.szGPOPath);
        ops.LoadOpts(m.optsSaved);
        m.optsSaved.nConfigured = m.opts.nConfigured;
        if (m.opts.IsDifferent(&m.optsSaved))
            bStored = 0;
    }
    if (!bStored) {
        ops.Box(MB_ICONERROR, IDS_CFG_SAVE_FAILED, nullptr);
        return 0;
    }
    if (!m.config.IsOn(MyConfig::OPTF_HIDE_SAVED_MSG)) {
        int bDontShow = 0;
        ops.ShowSaved(&bDontShow);
        if (bDontShow) {
            m.config.Set(MyConfig::OPTF_HIDE_SAVED_MSG, 1);
            ops.StoreConfig(m.config);
        }
    }
    return 1;
}

int ApplySettings(SettingsModel& m, SettingsFlowOps& ops)
{
    if (m.opts.bPolicy) {
        ops.Box(MB_ICONERROR, IDS_CFG_USE_GROUP_POLICY, nullptr);
        return 0;
    }
    // A number the fields cannot have is refused before anything else is asked.
    if (!CheckNumberFields(ops))
        return 0;
    ops.UpdateData();
    const MyOpts& o = m.opts;
    if (o.bEnable && !o.bMonitorKB && !o.bMonitorMouse && !o.bMonitorCPU) {
        ops.Box(MB_ICONERROR, IDS_CFG_NOTHING_TO_MONITOR, nullptr);
        return 0;
    }
    if (!IsTargetGPO(m) && o.bShutdown && !ops.CanDoShutdownAction(o.nShutdownAction) &&
        ops.Box(MB_ICONEXCLAMATION | MB_YESNO, IDS_CFG_ACTION_NOT_CONFIGURED,
                MyOpts::GetShutdownActionText(o.nShutdownAction)) != IDYES)
        return 0;
    if (!SaveSettings(m, ops))
        return 0;
    // A Group Policy Object reaches its computers through Group Policy.
    if (IsTargetGPO(m))
        return 1;
    if (m.opts.bEnable && !ops.IsServiceRunning()) {
        ops.SetWaitCursor(1);
        ops.InstallServiceQuietly();
        for (int i = 0; i < kServiceStartPolls; ++i) {
            ops.Pause(kServiceStartPollMs);
            if (ops.IsServiceStateRunning())
                break;
        }
        ops.RefreshStatus();
        ops.SetWaitCursor(0);
    }
    ops.SendServiceReload();
    ops.TellMonitorToReload();
    return 1;
}

void UninstallIfCtrlAlt(SettingsFlowOps& ops)
{
    if (!ops.IsCtrlAltDown())
        return;
    ops.SetWaitCursor(1);
    DWORD dwError = 0;
    int bDone = ops.StopAndDeleteService(&dwError);
    for (;;) {
        if (bDone) {
            ops.Box(MB_ICONINFORMATION, IDS_SERVICE_UNLOADED, nullptr);
            break;
        }
        if (dwError == ERROR_SERVICE_DOES_NOT_EXIST) {
            ops.Box(MB_ICONINFORMATION, IDS_SERVICE_ALREADY_UNLOADED, nullptr);
            break;
        }
        if (dwError == ERROR_SERVICE_MARKED_FOR_DELETE) {
            ops.Box(MB_ICONINFORMATION, IDS_SERVICE_STOPS_AFTER_RESTART, nullptr);
            break;
        }
        if (ops.BoxLastError(MB_ICONERROR | MB_RETRYCANCEL, IDS_SERVICE_UNREGISTER_FAILED, dwError) != IDRETRY)
            break;
        const DWORD dwRetried = dwError;
        dwError = 0;
        bDone = ops.StopAndDeleteService(&dwError);
        if (bDone) {
            if (dwRetried == 0)
                ops.Box(MB_ICONINFORMATION, IDS_SERVICE_UNLOADED, nullptr);
            break;
        }
    }
    ops.SetWaitCursor(0);
}

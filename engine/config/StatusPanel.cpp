// Status panel lines: target, service, enabling, processor load and the monitor's reports.
#include "engine/config/StatusPanel.h"
#include "engine/res/ConfigRes.h"
#include "toolkit/StringId.h"
#include <stdarg.h>

namespace {

// Each activity text is loaded once and kept for the process: pszActivity points at it.
struct ActivityTexts {
    wchar_t sz[4][128];
    int bLoaded = 0;
};

wchar_t* Fill(wchar_t* pszBuf, int nBuf, int nFmtId, ...)
{
    va_list args;
    va_start(args, nFmtId);
    FormatTextV(pszBuf, nBuf, StringIdArg(-nFmtId), args);
    va_end(args);
    return pszBuf;
}

} // namespace

const wchar_t* StatusPanel::ActivityText(LPARAM nKind)
{
    static ActivityTexts texts;
    if (nKind < 1 || nKind > 4)
        return nullptr;
    if (!texts.bLoaded) {
        const int ids[4] = {IDS_CFG_ACTIVITY_MOUSE, IDS_CFG_ACTIVITY_KEYBOARD, IDS_CFG_ACTIVITY_CPU,
                            IDS_CFG_ACTIVITY_SESSION};
        for (int i = 0; i < 4; ++i)
            LoadStringById(-ids[i], texts.sz[i], 128);
        texts.bLoaded = 1;
    }
    return texts.sz[nKind - 1];
}

void StatusPanel::OnActivity(LPARAM nKind, DWORD dwNow)
{
    pszActivity = ActivityText(nKind);
    dwActivityTick = dwNow;
    nNextIdleReport = 5;
}

void StatusPanel::Refresh(const StatusFacts& facts)
{
    szLine1[0] = szLine2[0] = 0;
    bLine1Link = 0;
    if (facts.pszGPOPath && facts.pszGPOPath[0]) {
        LoadStringById(-IDS_CFG_MANAGING_GPO, szLine1, nLineChars);
        lstrcpynW(szLine2, facts.pszGPOPath, nLineChars);
        return;
    }
    if (facts.bServiceRunning && facts.bMonitoringEnded) {
        LoadStringById(-IDS_CFG_MONITORING_ENDED, szLine1, nLineChars);
        return;
    }
    if (!facts.bServiceRunning || !facts.bEnable) {
        const int nFmt = facts.bServiceRunning ? IDS_CFG_NOT_ENABLED : IDS_CFG_SERVICE_NOT_RUNNING;
        const int nHint = facts.bServiceRunning ? IDS_CFG_ENABLE_HINT : IDS_CFG_START_SERVICE_HINT;
        wchar_t szHint[256] = L"";
        if (!facts.bPolicy)
            LoadStringById(-nHint, szHint, 256);
        Fill(szLine1, nLineChars, nFmt, szHint);
        bLine1Link = !facts.bPolicy && !facts.bServiceRunning;
        if (facts.bPolicy)
            LoadStringById(-IDS_CFG_USE_GROUP_POLICY, szLine2, nLineChars);
        return;
    }
    if (facts.bCpuChecked)
        Fill(szLine1, nLineChars, IDS_CFG_MONITORING_CPU, facts.nCpuLoad);
    else
        LoadStringById(-IDS_CFG_MONITORING, szLine1, nLineChars);
    if (pszActivity) {
        lstrcpynW(szLine2, pszActivity, nLineChars);
        pszActivity = nullptr;
    } else if (facts.bMonitorWindow) {
        const DWORD dwElapsed = (facts.dwNow - dwActivityTick) / 1000;
        if (dwElapsed >= nNextIdleReport) {
            Fill(szLine2, nLineChars, IDS_CFG_NO_ACTIVITY, static_cast<int>(dwElapsed));
            while (nNextIdleReport <= dwElapsed)
                nNextIdleReport += 5;
        }
    } else {
        LoadStringById(-IDS_CFG_USER_EXCLUDED, szLine2, nLineChars);
    }
}

// The two lines of the settings dialog's status panel, recomputed from what the dialog
// reads each second; and the monitor's activity reports that feed them.
#pragma once
#include <windows.h>

// What one refresh reads afresh.
struct StatusFacts {
    const wchar_t* pszGPOPath = nullptr;  // the target's Group Policy Object; null or empty: this computer
    int bServiceRunning = 0;              // state read and SERVICE_RUNNING
    int bMonitoringEnded = 0;             // the running service has ended all monitoring
    int bEnable = 0;                      // of the edited settings
    int bPolicy = 0;                      // the edited settings come from the machine policy key
    int bCpuChecked = 0;                  // check box 1035 at this moment
    int nCpuLoad = 0;                     // percent, only read when bCpuChecked
    int bMonitorWindow = 0;               // a session monitor window on this desktop
    DWORD dwNow = 0;                      // GetTickCount
};

class StatusPanel {
public:
    enum { nLineChars = 512 };
    const wchar_t* pszActivity = nullptr;  // text of the latest report not yet shown
    DWORD dwActivityTick;
    DWORD nNextIdleReport = 5;  // idle seconds at which line 2 next shows the idle time
    wchar_t szLine1[nLineChars] = {};
    wchar_t szLine2[nLineChars] = {};
    int bLine1Link = 0;  // line 1 carries the start-the-service link

    explicit StatusPanel(DWORD dwNow) : dwActivityTick(dwNow) {}

    // "TessaroMessage" code 303 with the activity kind (1 mouse, 2 keyboard, 3 processor,
    // 4 session change; any other: no text).
    void OnActivity(LPARAM nKind, DWORD dwNow);
    // Recomputes both lines.
    void Refresh(const StatusFacts& facts);

    // The text of an activity kind, or null.
    static const wchar_t* ActivityText(LPARAM nKind);
};

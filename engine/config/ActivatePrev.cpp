// Hand-over to an open copy: probes that never wait on a window that does not answer.
#include "engine/config/ActivatePrev.h"
#include "toolkit/CSDlg.h"
#include "toolkit/CompanyMsg.h"

namespace {

// SendMessageTimeoutW of the product message; 0 when the window did not answer in time.
LRESULT Probe(HWND hWnd, WPARAM wCode, LPARAM lValue)
{
    DWORD_PTR dwResult = 0;
    if (!SendMessageTimeoutW(hWnd, GetMyCompanyMsg(), wCode, lValue, SMTO_ABORTIFHUNG | SMTO_BLOCK, kActivateProbeMs,
                             &dwResult))
        return 0;
    return static_cast<LRESULT>(dwResult);
}

} // namespace

int ActivatePrevDlg(WORD nInstance)
{
    HWND hFound = CSDlg::FindInstanceDlg(nInstance, kActivateProbeMs);
    if (!hFound)
        return 0;
    if (!Probe(hFound, 3, nInstance)) {
        // Asynchronous: the window's thread may have stopped answering since the probe.
        if (IsIconic(hFound))
            ShowWindowAsync(hFound, SW_RESTORE);
        SetForegroundWindow(GetLastActivePopup(hFound));
    }
    return 1;
}

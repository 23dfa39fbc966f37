// The settings dialog's opening for the monitor's activity reports.
#include "engine/config/MessageFilter.h"
#include "toolkit/CompanyMsg.h"

namespace {

const DWORD kMsgFltAllow = 1;  // MSGFLT_ALLOW of the window filter
const DWORD kMsgFltAdd = 1;    // MSGFLT_ADD of the process filter

typedef BOOL(WINAPI* MessageFilterFn)(UINT uMsg, DWORD dwFlag);

MessageFilterExFn pfnForTests = nullptr;

FARPROC User32Entry(const char* pszName)
{
    HMODULE hUser32 = GetModuleHandleW(L"user32.dll");
    return hUser32 ? GetProcAddress(hUser32, pszName) : nullptr;
}

} // namespace

void SetMessageFilterExForTests(MessageFilterExFn pfn)
{
    pfnForTests = pfn;
}

int AllowActivityReports(HWND hDlg)
{
    const UINT uMsg = GetMyCompanyMsg();
    if (!hDlg || !uMsg)
        return 0;
    MessageFilterExFn pfnEx = pfnForTests;
    if (!pfnEx)
        pfnEx = reinterpret_cast<MessageFilterExFn>(reinterpret_cast<void*>(User32Entry("ChangeWindowMessageFilterEx")));
    if (pfnEx)
        return pfnEx(hDlg, uMsg, kMsgFltAllow, nullptr) ? 1 : 0;
    MessageFilterFn pfn = reinterpret_cast<MessageFilterFn>(reinterpret_cast<void*>(User32Entry("ChangeWindowMessageFilter")));
    if (pfn)
        return pfn(uMsg, kMsgFltAdd) ? 1 : 0;
    return 1;
}

// Sending and posting the product's registered window message.
#include "toolkit/CompanyMsg.h"

const wchar_t kCompanyMsgName[] = L"TessaroMessage";

UINT GetMyCompanyMsg()
{
    static const UINT uMyCompanyMsg = RegisterWindowMessageW(kCompanyMsgName);
    return uMyCompanyMsg;
}

LRESULT SendMyCompanyMsg(HWND hWnd, WPARAM wCode, LPARAM lValue)
{
    if (!hWnd)
        return 0;
    return SendMessageW(hWnd, GetMyCompanyMsg(), wCode, lValue);
}

BOOL PostMyCompanyMsg(HWND hWnd, WPARAM wCode, LPARAM lValue)
{
    if (!hWnd)
        return FALSE;
    return PostMessageW(hWnd, GetMyCompanyMsg(), wCode, lValue);
}

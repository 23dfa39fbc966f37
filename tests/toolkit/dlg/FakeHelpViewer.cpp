// A stand-in for the HTML help viewer's library: HtmlHelpW (ordinal 15) records what it was
// asked and opens nothing; a page named "refuse.htm" is answered with null, like a viewer
// that cannot show it.
#include <windows.h>
#include <wchar.h>

namespace {
wchar_t szLastTopic[1024];
UINT uLastCommand = 0xFFFF;
int nCalls = 0;
}

extern "C" HWND WINAPI HtmlHelpW(HWND hCaller, LPCWSTR pszTopic, UINT uCommand, DWORD_PTR)
{
    ++nCalls;
    uLastCommand = uCommand;
    wcsncpy(szLastTopic, pszTopic ? pszTopic : L"", 1023);
    szLastTopic[1023] = 0;
    if (pszTopic && wcsstr(pszTopic, L"refuse.htm"))
        return nullptr;
    return hCaller ? hCaller : GetDesktopWindow();
}

extern "C" __declspec(dllexport) const wchar_t* FakeHelpLastTopic(UINT* puCommand, int* pnCalls)
{
    *puCommand = uLastCommand;
    *pnCalls = nCalls;
    return szLastTopic;
}

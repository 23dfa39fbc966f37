// Resolution of string-id text arguments.
#include "toolkit/StringId.h"
#include "foundation/ProductInfo.h"
#include <stdio.h>
#include <wchar.h>

int LoadStringById(int nId, wchar_t* pszBuf, int nBuf)
{
    if (!pszBuf || nBuf <= 0)
        return 0;
    pszBuf[0] = 0;
    if (nId == 0)
        return 0;
    HINSTANCE hModule = nId < 0 ? KVModule::Engine() : ProductInfo::GetAppModule();
    if (!hModule)
        hModule = GetModuleHandleW(nullptr);
    int n = LoadStringW(hModule, static_cast<UINT>(nId < 0 ? -nId : nId), pszBuf, nBuf);
    if (n <= 0) {
        pszBuf[0] = 0;
        return 0;
    }
    return n;
}

const wchar_t* ResolveText(const wchar_t* pszOrId, wchar_t* pszBuf, int nBuf)
{
    if (!IsStringId(pszOrId))
        return pszOrId;
    LoadStringById(static_cast<int>(reinterpret_cast<INT_PTR>(pszOrId)), pszBuf, nBuf);
    return pszBuf;
}

wchar_t* FormatTextV(wchar_t* pszBuf, int nBuf, const wchar_t* pszFmtOrId, va_list args)
{
    if (!pszBuf || nBuf <= 0)
        return pszBuf;
    wchar_t szFmt[1024];
    const wchar_t* pszFmt = ResolveText(pszFmtOrId, szFmt, 1024);
    pszBuf[0] = 0;
    if (pszFmt && *pszFmt) {
        _vsnwprintf(pszBuf, static_cast<size_t>(nBuf), pszFmt, args);
        pszBuf[nBuf - 1] = 0;
    }
    return pszBuf;
}

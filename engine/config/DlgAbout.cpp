// The About box: identity texts from the version block, and the web page link.
#include "engine/config/DlgAbout.h"
#include "engine/res/ConfigRes.h"
#include "foundation/ProductInfo.h"
#include "foundation/SystemApi.h"
#include "toolkit/HtmlMarkup.h"
#include "toolkit/StringId.h"
#include <stdarg.h>
#include <wchar.h>

namespace {

OpenWebPageFn pfnOpener = OpenWebPage;

void FormatId(wchar_t* pszBuf, int nBuf, int nFmtId, ...)
{
    va_list args;
    va_start(args, nFmtId);
    FormatTextV(pszBuf, nBuf, StringIdArg(-nFmtId), args);
    va_end(args);
}

} // namespace

DlgAbout::DlgAbout()
{
    LoadStringById(-IDS_CFG_WEB_PAGE, szWebPage, sizeof(szWebPage) / sizeof(szWebPage[0]));
}

void DlgAbout::FormatText(const VersionFacts& facts, int nBits, wchar_t* pszOut, int nOut)
{
    wchar_t szVersion[64];
    GetVersionText(facts, szVersion, 64);
    wchar_t szName[64 * 6], szVer[64 * 6], szCopy[128 * 6], szBits[64];
    HtmlEscape(facts.szProductName, szName, sizeof(szName) / sizeof(szName[0]));
    HtmlEscape(szVersion, szVer, sizeof(szVer) / sizeof(szVer[0]));
    HtmlEscape(facts.szCopyright, szCopy, sizeof(szCopy) / sizeof(szCopy[0]));
    LoadStringById(-(nBits == 64 ? IDS_CFG_ABOUT_64BIT : IDS_CFG_ABOUT_32BIT), szBits, 64);
    FormatId(pszOut, nOut, IDS_CFG_ABOUT_TEXT, szName, szVer, szBits, szCopy);
}

int DlgAbout::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    VersionFacts facts;
    ReadModuleVersion(KVModule::Engine(), &facts);
    wchar_t szText[1024];
    FormatText(facts, BuildBits(), szText, 1024);
    htmlText.Init(this, IDC_CFG_ABOUT_TEXT);
    htmlText.SetHTMLText(szText);
    htmlLink.Init(this, IDC_CFG_ABOUT_LINK);
    wchar_t szEscaped[1025 * 6];
    HtmlEscape(szWebPage, szEscaped, sizeof(szEscaped) / sizeof(szEscaped[0]));
    wchar_t szLink[1025 * 6 + 16];
    _snwprintf(szLink, sizeof(szLink) / sizeof(szLink[0]) - 1, L"<a>%s</a>", szEscaped);
    szLink[sizeof(szLink) / sizeof(szLink[0]) - 1] = 0;
    htmlLink.SetHTMLText(szLink);
    return CSDlg::OnInitDialog(wParam, lParam);
}

void DlgAbout::OnButtonClicked(int nId)
{
    if (nId == IDC_CFG_ABOUT_LINK)
        pfnOpener(hWnd, szWebPage);
}

int OpenWebPage(HWND hOwner, const wchar_t* pszUrl)
{
    if (!IsWebAddress(pszUrl)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SHELLEXECUTEINFOW sei = {};
    sei.cbSize = sizeof(sei);
    sei.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    sei.hwnd = hOwner;
    sei.lpVerb = L"open";
    sei.lpFile = pszUrl;
    sei.nShow = SW_SHOWNORMAL;
    return SystemApi::ShellExecuteExW(&sei) ? 1 : 0;
}

OpenWebPageFn SetWebPageOpener(OpenWebPageFn pfn)
{
    OpenWebPageFn pfnBefore = pfnOpener;
    pfnOpener = pfn ? pfn : OpenWebPage;
    return pfnBefore;
}

int ShowAboutBox(HWND hOwner)
{
    DlgAbout dlg;
    return dlg.Modal(-IDD_CFG_ABOUT, nullptr, hOwner) != -1 ? 1 : 0;
}

// A program's main dialog: icons, the About item, the stored position.
#include "toolkit/CSDlgMain.h"
#include "toolkit/CSDlgGeometry.h"
#include "toolkit/StringId.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "toolkit/ToolkitRes.h"
#include <string.h>

namespace {

const wchar_t kPosLeft[] = L"posLeft";
const wchar_t kPosTop[] = L"posTop";

HINSTANCE IconModule(int nIconId)
{
    if (nIconId < 0)
        return KVModule::Engine();
    HINSTANCE hApp = ProductInfo::GetAppModule();
    return hApp ? hApp : GetModuleHandleW(nullptr);
}

} // namespace

CSDlgMain::CSDlgMain(int nIconId)
{
    if (!nIconId)
        return;
    HINSTANCE hFrom = IconModule(nIconId);
    LPCWSTR pszId = MAKEINTRESOURCEW(nIconId < 0 ? -nIconId : nIconId);
    hIconLarge = LoadIconW(hFrom, pszId);
    hIconSmall = static_cast<HICON>(LoadImageW(hFrom, pszId, IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    if (!hIconSmall)
        hIconSmall = hIconLarge;
}

CSDlgMain::~CSDlgMain()
{
    // The large icon is shared (LoadIconW); the small one is this object's own.
    if (hIconSmall && hIconSmall != hIconLarge)
        DestroyIcon(hIconSmall);
}

int CSDlgMain::IsKindOf(const char* pszClassName) const
{
    return (pszClassName && strcmp(pszClassName, "CSDlgMain") == 0) || CSDlg::IsKindOf(pszClassName);
}

int CSDlgMain::OnInitDialog(WPARAM wParam, LPARAM lParam)
{
    int nResult = CSDlg::OnInitDialog(wParam, lParam);
    if (HMENU hMenu = GetSystemMenu(hWnd, FALSE)) {
        wchar_t szAbout[256];
        LoadStringById(-IDS_SYSMENU_ABOUT, szAbout, 256);
        AppendMenuW(hMenu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(hMenu, MF_STRING, kSysCmdAbout, szAbout);
    }
    if (hIconLarge)
        SendMessageW(hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIconLarge));
    if (hIconSmall)
        SendMessageW(hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIconSmall));
    if (!pPlacement)
        RestorePosition();
    return nResult;
}

INT_PTR CSDlgMain::OnDlgMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_DESTROY:
        if (!pPlacement)
            StorePosition();
        if (bModeless)
            PostQuitMessage(static_cast<int>(nEndResult));
        break;
    case WM_PAINT:
        if (OnPaint(wParam, lParam)) {
            SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        break;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(hIconLarge);
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == kSysCmdAbout) {
            OnAbout();
            SetWindowLongPtrW(hWnd, DWLP_MSGRESULT, 0);
            return TRUE;
        }
        break;
    }
    return CSDlg::OnDlgMessage(uMsg, wParam, lParam);
}

int CSDlgMain::OnPaint(WPARAM, LPARAM)
{
    if (!hWnd || !IsIconic(hWnd))
        return 0;
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hWnd, &ps);
    if (!hdc)
        return 0;
    SendMessageW(hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
    RECT rc;
    GetClientRect(hWnd, &rc);
    if (hIconLarge)
        DrawIcon(hdc, (rc.right - GetSystemMetrics(SM_CXICON) + 1) / 2, (rc.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2,
                 hIconLarge);
    EndPaint(hWnd, &ps);
    return 1;
}

int CSDlgMain::OnAbout()
{
    return 0;
}

int CSDlgMain::StorePosition()
{
    const wchar_t* pszRoot = ProductInfo::GetAppRootKey();
    if (!hWnd || !pszRoot)
        return 0;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof(wp);
    if (!GetWindowPlacement(hWnd, &wp))
        return 0;
    RegKey key;
    if (!key.Open(pszRoot, nullptr, 1))
        return 0;
    return key.PutDword(kPosLeft, static_cast<DWORD>(wp.rcNormalPosition.left), 1) &&
           key.PutDword(kPosTop, static_cast<DWORD>(wp.rcNormalPosition.top), 1);
}

int CSDlgMain::RestorePosition()
{
    const wchar_t* pszRoot = ProductInfo::GetAppRootKey();
    RECT rc;
    if (!hWnd || !pszRoot || !GetWindowRect(hWnd, &rc))
        return 0;
    RegKey key;
    if (!key.Open(pszRoot, nullptr, 0))
        return 0;
    POINT pt = {rc.left, rc.top};
    DWORD dwValue = 0, dwType = 0;
    if (key.GetBin(kPosLeft, &dwValue, sizeof(dwValue), &dwType) && dwType == REG_DWORD)
        pt.x = static_cast<LONG>(dwValue);
    if (key.GetBin(kPosTop, &dwValue, sizeof(dwValue), &dwType) && dwType == REG_DWORD)
        pt.y = static_cast<LONG>(dwValue);
    SIZE size = {rc.right - rc.left, rc.bottom - rc.top};
    pt = FitStoredPosition(pt, size, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return SetWindowPos(hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) ? 1 : 0;
}

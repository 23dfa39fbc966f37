// Which role a service-host command line selects, with which session id and exit code.
#include "engine/entry/Dispatch.h"
#include "engine/entry/RunDoWinMain.h"
#include "foundation/ProductInfo.h"
#include <gtest/gtest.h>
#include <string>

namespace {

struct LineCase {
    const wchar_t* pszLine;
    KVRole role;
    long nSessionId;
};

const LineCase kLines[] = {
    {L"/monitor:7", KVRole::Monitor, 7},
    {L"/MONITOR=7", KVRole::Monitor, 7},
    {L"-monitor:7", KVRole::Monitor, 7},
    {L"/monitorX:7", KVRole::Monitor, 7},
    {L"/monitor 7", KVRole::Nothing, 0},
    {L"/monitor", KVRole::Nothing, 0},
    {L"/monitor:\"7\"", KVRole::Monitor, 0},
    {L"/monitor:abc", KVRole::Monitor, 0},
    {L"/monitor:-4", KVRole::Monitor, -4},
    {L"/monitor:7 trailing", KVRole::Monitor, 7},
    {L"/msg:3", KVRole::Warning, 3},
    {L"-MSG=12", KVRole::Warning, 12},
    {L"/msg", KVRole::Nothing, 0},
    {L"/uninstall-msi", KVRole::UninstallMsi, 0},
    {L"/load", KVRole::Load, 0},
    {L"/LOAD", KVRole::Load, 0},
    {L"-load", KVRole::Nothing, 0},
    {L"/load ", KVRole::Nothing, 0},
    {L"/load extra", KVRole::Nothing, 0},
    {L"/load-silent", KVRole::LoadSilent, 0},
    {L"/unload", KVRole::Unload, 0},
    {L"/Unload-Silent", KVRole::UnloadSilent, 0},
    {L"/service", KVRole::Service, 0},
    {L"/service now", KVRole::Nothing, 0},
    {L"/CHECK4UPDATES", KVRole::Nothing, 0},
    {L"/check4updates", KVRole::Nothing, 0},
    {L"/user-load", KVRole::Nothing, 0},
    {L"/user-unload", KVRole::Nothing, 0},
    {L"", KVRole::Nothing, 0},
    {L"whatever", KVRole::Nothing, 0},
};

TEST(Dispatch, CommandLines)
{
    for (const LineCase& c : kLines) {
        KVCommand cmd = ParseDoWinMainLine(c.pszLine);
        EXPECT_EQ(static_cast<int>(c.role), static_cast<int>(cmd.role)) << c.pszLine;
        EXPECT_EQ(c.nSessionId, cmd.nSessionId) << c.pszLine;
    }
    EXPECT_EQ(KVRole::Nothing, ParseDoWinMainLine(nullptr).role);
}

// A value longer than the 260-character buffer is cut, never overruns, and still converts.
TEST(Dispatch, OverlongSwitchValue)
{
    std::wstring line = L"/monitor:" + std::wstring(5000, L'1');
    KVCommand cmd = ParseDoWinMainLine(line.c_str());
    EXPECT_EQ(KVRole::Monitor, cmd.role);
    EXPECT_EQ(2147483647L, cmd.nSessionId);
}

TEST(Dispatch, ExitCodes)
{
    EXPECT_EQ(2, ExitCodeFor(KVRole::Monitor, 2));
    EXPECT_EQ(0, ExitCodeFor(KVRole::Monitor, 0));
    EXPECT_EQ(1, ExitCodeFor(KVRole::UninstallMsi, 1));
    EXPECT_EQ(0, ExitCodeFor(KVRole::UninstallMsi, 0));
    for (KVRole role : {KVRole::Load, KVRole::LoadSilent, KVRole::Unload, KVRole::UnloadSilent}) {
        EXPECT_EQ(0, ExitCodeFor(role, 1));
        EXPECT_EQ(1, ExitCodeFor(role, 0));
    }
    EXPECT_EQ(0, ExitCodeFor(KVRole::Service, 0));
    EXPECT_EQ(0, ExitCodeFor(KVRole::Warning, 0));
    EXPECT_EQ(0, ExitCodeFor(KVRole::Nothing, 5));
}

// The application context exists only for the duration of the call.
TEST(Dispatch, ApplicationContextIsRemovedOnReturn)
{
    HINSTANCE hSelf = GetModuleHandleW(nullptr);
    EXPECT_EQ(0, RunDoWinMain(hSelf, L"/user-load"));
    EXPECT_EQ(nullptr, ProductInfo::GetApp());
    EXPECT_EQ(nullptr, ProductInfo::GetAppRootKey());
    EXPECT_EQ(hSelf, KVModule::hExe);
    EXPECT_STREQ(L"HKLM\\SOFTWARE\\Tessaro\\Kelvane", kProductRootKey);
}

TEST(ProductInfoTest, RootKeyIsAFreshCopy)
{
    wchar_t szKey[] = L"HKLM\\SOFTWARE\\X";
    AppInstance app(nullptr, nullptr);
    ProductInfo::EnterApp(&app);
    app.SetAppRootKey(szKey);
    szKey[0] = L'Q';
    EXPECT_STREQ(L"HKLM\\SOFTWARE\\X", ProductInfo::GetAppRootKey());
    app.SetAppRootKey(L"HKCU\\Y");
    EXPECT_STREQ(L"HKCU\\Y", ProductInfo::GetAppRootKey());
    ProductInfo::LeaveApp(&app);
    EXPECT_EQ(nullptr, ProductInfo::GetAppRootKey());
}

} // namespace

// Fixture of the settings-file tests: a scratch product key registered as the application
// root key, a scratch folder for the files, and option sets with known contents.
#pragma once
#include "engine/settings/MyOpts.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/foundation/xmlreg/RegXmlFixture.h"
#include <gtest/gtest.h>
#include <string>

class ExportTest : public ::testing::Test {
protected:
    ScratchKey root{L"export"};
    ScratchFolder folder{L"kv-export"};
    AppInstance app{GetModuleHandleW(nullptr), L"export-test"};

    void SetUp() override
    {
        app.SetAppRootKey(root.Path().c_str());
        ProductInfo::EnterApp(&app);
    }
    void TearDown() override
    {
        // Export and Import never leave the scratch subkey behind.
        HKEY hTemp = RegKey::OpenKey((root.Path() + L"\\Temp").c_str(), 0);
        EXPECT_EQ(nullptr, hTemp);
        if (hTemp)
            RegCloseKey(hTemp);
        ProductInfo::LeaveApp(&app);
    }
    std::wstring File(const wchar_t* pszName) const { return folder.File(pszName); }
};

inline void SetText(wchar_t* psz, const std::wstring& text)
{
    wcsncpy(psz, text.c_str(), MyOpts::nTextChars - 1);
    psz[MyOpts::nTextChars - 1] = 0;
}

// Every setting away from its default, the texts and list entries with characters that
// the file must escape.
inline void ChangeEverything(MyOpts& opts)
{
    opts.Reset();
    opts.SetAll(0x80000005u);
    opts.nConfigured = 1;
    opts.bEnable = 1;
    opts.nIdleTimeout = 45;
    opts.nMsgTimeout = 3;
    opts.bFullScreen = 1;
    opts.bMonitorKB = 0;
    opts.bMonitorMouse = 0;
    opts.bMonitorCPU = 1;
    opts.nPercentCPU = 80;
    SetText(opts.szMsgText, L"Save your work: \"%d\" minutes <left> & 'counting'\r\nsecond line\tcaf\x00E9");
    SetText(opts.szMsgTextLocked, L"Locked & <b>idle</b>");
    opts.listInclude.RemoveAll();
    opts.listInclude.Add(L"DOMAIN\\Staff & Friends");
    opts.listInclude.Add(L"a|b");
    opts.listInclude.Add(L"Users");
    opts.listInclude.Add(L"Users");
    opts.listExclude.RemoveAll();
    opts.listExclude.Add(L"<Admins>");
    opts.bShutdown = 1;
    opts.nShutdownTimeout = 120;
    opts.nShutdownAction = 3;
}

// A set that differs from both the defaults and ChangeEverything in every setting.
inline void ChangeOtherwise(MyOpts& opts)
{
    opts.Reset();
    opts.SetAll(0x2u);
    opts.nConfigured = 2;
    opts.bEnable = 0;
    opts.nIdleTimeout = 7777;
    opts.nMsgTimeout = 99;
    opts.bFullScreen = 1;
    opts.bMonitorKB = 0;
    opts.bMonitorMouse = 1;
    opts.bMonitorCPU = 1;
    opts.nPercentCPU = 1;
    SetText(opts.szMsgText, L"other");
    SetText(opts.szMsgTextLocked, L"other locked");
    opts.listInclude.RemoveAll();
    opts.listInclude.Add(L"Somebody");
    opts.listExclude.RemoveAll();
    opts.bShutdown = 1;
    opts.nShutdownTimeout = 1;
    opts.nShutdownAction = 2;
}

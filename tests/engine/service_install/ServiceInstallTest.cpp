// The real service "Kelvane" under the service control manager: installing, controls,
// messages, events and its security, through the service host's command lines.
#include "HostProcess.h"
#include "ServicesLog.h"
#include "tests/common/AccessRights.h"
#include "tests/common/BoxWatcher.h"
#include "engine/entry/RunDoWinMain.h"
#include "engine/service/host/EventLog.h"
#include "engine/service/host/Install.h"
#include "engine/service/host/InstallSettings.h"
#include "engine/service/host/ServiceControl.h"
#include "engine/service/session/Signals.h"
#include "engine/settings/MyOpts.h"
#include "engine/settings/SettingsLock.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegKey.h"
#include "tests/standins/wtsapi32/WtsScript.h"
#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>
#include <wtsapi32.h>
#include <algorithm>
#include <iostream>
#include <thread>
#include <vector>

namespace {

const wchar_t kProductSubKey[] = L"SOFTWARE\\Tessaro\\Kelvane";

struct Config {
    DWORD dwType = 0, dwStart = 0, dwErrorControl = 0;
    std::wstring binaryPath, account, displayName, group, dependencies;
    bool operator==(const Config& o) const
    {
        return dwType == o.dwType && dwStart == o.dwStart && dwErrorControl == o.dwErrorControl &&
               binaryPath == o.binaryPath && account == o.account && displayName == o.displayName &&
               group == o.group && dependencies == o.dependencies;
    }
};

bool ReadConfig(Config* pConfig)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager.h ? OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_CONFIG) : nullptr);
    if (!service.h)
        return false;
    std::vector<BYTE> buf(8192);
    DWORD cb = 0;
    QUERY_SERVICE_CONFIGW* p = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buf.data());
    if (!QueryServiceConfigW(service, p, static_cast<DWORD>(buf.size()), &cb))
        return false;
    pConfig->dwType = p->dwServiceType;
    pConfig->dwStart = p->dwStartType;
    pConfig->dwErrorControl = p->dwErrorControl;
    pConfig->binaryPath = p->lpBinaryPathName ? p->lpBinaryPathName : L"";
    pConfig->account = p->lpServiceStartName ? p->lpServiceStartName : L"";
    pConfig->displayName = p->lpDisplayName ? p->lpDisplayName : L"";
    pConfig->group = p->lpLoadOrderGroup ? p->lpLoadOrderGroup : L"";
    pConfig->dependencies = p->lpDependencies ? p->lpDependencies : L"";
    return true;
}

bool QueryStatus(SERVICE_STATUS* pStatus)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager.h ? OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_STATUS) : nullptr);
    return service.h && QueryServiceStatus(service, pStatus);
}

bool WaitForState(DWORD dwState)
{
    for (int i = 0; i < 100; ++i) {
        SERVICE_STATUS status = {};
        if (QueryStatus(&status) && status.dwCurrentState == dwState)
            return true;
        Sleep(100);
    }
    return false;
}

bool ServiceIsGone()
{
    for (int i = 0; i < 100; ++i) {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ScHandle service(OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_STATUS));
        if (!service.h && GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST)
            return true;
        Sleep(100);
    }
    return false;
}

bool ProductKeyExists()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProductSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return false;
    RegCloseKey(hKey);
    return true;
}

class RealService : public testing::Test {
protected:
    std::wstring exe = HostExeInFolder(TestFolder());
    bool bHadProductKey = false;

    void SetUp() override
    {
        RemoveService();
        bHadProductKey = ProductKeyExists();
    }
    void TearDown() override
    {
        RemoveService();
        if (!bHadProductKey)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductSubKey);
    }
    static void RemoveService()
    {
        StopAndDeleteService();
        ASSERT_TRUE(ServiceIsGone());
    }
    std::wstring ExpectedCmdLine(const std::wstring& exePath) { return L"\"" + exePath + L"\" /service"; }
};

TEST_F(RealService, SilentLoadInstallsStartsAndKeepsAnExistingServiceUnchanged)
{
    if (bHadProductKey)
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, kProductSubKey);
    HostRun run = RunHost(exe, L"/load-silent");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_TRUE(run.boxTexts.empty());
    Config config;
    ASSERT_TRUE(ReadConfig(&config));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS), config.dwType);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), config.dwStart);
    EXPECT_EQ(static_cast<DWORD>(SERVICE_ERROR_NORMAL), config.dwErrorControl);
    EXPECT_EQ(ExpectedCmdLine(exe), config.binaryPath);
    EXPECT_EQ(L"LocalSystem", config.account);
    EXPECT_EQ(L"Kelvane", config.displayName);
    EXPECT_EQ(L"", config.group);
    EXPECT_EQ(L"", config.dependencies);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    SERVICE_STATUS status = {};
    ASSERT_TRUE(QueryStatus(&status));
    EXPECT_EQ(0x81u, status.dwControlsAccepted) << "stop and session changes";
    EXPECT_TRUE(ProductKeyExists()) << "an empty product key, so that policy settings are read";

    run = RunHost(exe, L"/load-silent");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_TRUE(run.boxTexts.empty());
    Config again;
    ASSERT_TRUE(ReadConfig(&again));
    EXPECT_TRUE(config == again);
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING));

    EXPECT_EQ(1u, RunHost(exe, L"/uninstall-msi").dwExitCode) << "control 129 delivered";
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING)) << "129 ends monitoring, not the service";

    run = RunHost(exe, L"/unload-silent");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_TRUE(ServiceIsGone());
    EXPECT_EQ(0u, RunHost(exe, L"/uninstall-msi").dwExitCode) << "not installed";
    EXPECT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode) << "already gone is success";
}

TEST_F(RealService, InstalledFromAFolderWithBlanks)
{
    wchar_t szTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, szTemp);
    std::wstring folder = std::wstring(szTemp) + L"Kelvane test folder";
    CreateDirectoryW(folder.c_str(), nullptr);
    const wchar_t* pszDll = sizeof(void*) == 8 ? L"\\KV64.dll" : L"\\KV32.dll";
    std::wstring copy = HostExeInFolder(folder);
    ASSERT_TRUE(CopyFileW(exe.c_str(), copy.c_str(), FALSE));
    ASSERT_TRUE(CopyFileW((TestFolder() + pszDll).c_str(), (folder + pszDll).c_str(), FALSE));

    EXPECT_EQ(0u, RunHost(copy, L"/load-silent").dwExitCode);
    Config config;
    ASSERT_TRUE(ReadConfig(&config));
    EXPECT_EQ(ExpectedCmdLine(copy), config.binaryPath);
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING)) << "the service starts from the quoted path";
    EXPECT_EQ(0u, RunHost(copy, L"/unload-silent").dwExitCode);
    EXPECT_TRUE(ServiceIsGone());

    for (int i = 0; i < 50 && !DeleteFileW(copy.c_str()); ++i)
        Sleep(100);
    for (int i = 0; i < 50 && !DeleteFileW((folder + pszDll).c_str()); ++i)
        Sleep(100);
    RemoveDirectoryW(folder.c_str());
}

TEST_F(RealService, MessagesOfLoadAndUnload)
{
    HostRun run = RunHost(exe, L"/load");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service has loaded."}), run.boxTexts);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));

    run = RunHost(exe, L"/LOAD");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service has already loaded."}), run.boxTexts);

    // Stopped and set to manual start: "/load" starts it again, automatic, without a word.
    {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ScHandle service(OpenServiceW(manager, L"Kelvane", SERVICE_STOP | SERVICE_QUERY_STATUS | SERVICE_CHANGE_CONFIG));
        ASSERT_TRUE(service.h);
        ASSERT_TRUE(StopServiceAndWait(service));
        ASSERT_TRUE(ChangeServiceConfigW(service, SERVICE_NO_CHANGE, SERVICE_DEMAND_START, SERVICE_NO_CHANGE, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    }
    run = RunHost(exe, L"/load");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_TRUE(run.boxTexts.empty());
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING));
    Config config;
    ASSERT_TRUE(ReadConfig(&config));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), config.dwStart);

    run = RunHost(exe, L"/unload");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service has unloaded."}), run.boxTexts);
    EXPECT_TRUE(ServiceIsGone());
    run = RunHost(exe, L"/unload");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service has already unloaded."}), run.boxTexts);
}

// A service that holds the display name "Kelvane" makes creating the service fail.
class DisplayNameTaken {
public:
    DisplayNameTaken()
    {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
        ScHandle service(CreateServiceW(manager, L"KelvaneTestBlocker", L"Kelvane", SERVICE_QUERY_STATUS,
                                        SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                        L"C:\\windows\\system32\\notepad.exe", nullptr, nullptr, nullptr, nullptr,
                                        nullptr));
        bCreated = service.h != nullptr;
    }
    ~DisplayNameTaken() { Remove(); }
    void Remove()
    {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
        ScHandle service(OpenServiceW(manager, L"KelvaneTestBlocker", DELETE));
        if (service.h)
            DeleteService(service);
    }
    bool bCreated = false;
};

TEST_F(RealService, FailedLoadOffersRetryAndCancel)
{
    DisplayNameTaken blocker;
    ASSERT_TRUE(blocker.bCreated);
    std::wstring failed = L"Kelvane|Cannot register Kelvane service.";
    HostRun run = RunHost(exe, L"/load", [](size_t, const std::wstring&) { return IDCANCEL; });
    EXPECT_EQ(1u, run.dwExitCode) << "abandoned";
    ASSERT_EQ(1u, run.boxTexts.size());
    EXPECT_EQ(0u, run.boxTexts[0].find(failed + L"\n\n")) << "the system's text follows";
    EXPECT_GT(run.boxTexts[0].size(), failed.size() + 2);
    EXPECT_TRUE(ServiceIsGone());

    EXPECT_EQ(1u, RunHost(exe, L"/load-silent").dwExitCode);
    EXPECT_TRUE(ServiceIsGone());

    // Retry after the cause is gone: installed, and no success message after a failure.
    run = RunHost(exe, L"/load", [&blocker](size_t, const std::wstring&) {
        blocker.Remove();
        return IDRETRY;
    });
    EXPECT_EQ(0u, run.dwExitCode);
    ASSERT_EQ(1u, run.boxTexts.size());
    EXPECT_EQ(0u, run.boxTexts[0].find(failed));
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING));
}

TEST_F(RealService, UnloadOfAServiceMarkedForDeletion)
{
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle held(OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_STATUS));
    ASSERT_TRUE(held.h);
    HostRun run = RunHost(exe, L"/unload");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service has unloaded."}), run.boxTexts);
    run = RunHost(exe, L"/unload");
    EXPECT_EQ(0u, run.dwExitCode);
    EXPECT_EQ((std::vector<std::wstring>{L"Kelvane|The Kelvane service will be stopped after the computer is restarted."}),
              run.boxTexts);
}

TEST_F(RealService, EventsOfStartReloadWithoutEnableAndStop)
{
    ServicesLog log;
    ASSERT_TRUE(log.Open()) << "KV_SERVICES_LOG names the trace of the service processes";
    {
        RegKey key;
        ASSERT_TRUE(key.Open(kProductRootKey, nullptr, 1));
        ASSERT_TRUE(key.PutDword(L"Enable", 0, 1));
    }
    long long nMark = log.Mark();
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_TRUE(SendServiceControl(128));
    Sleep(500);
    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(ServiceIsGone());

    std::vector<TracedEvent> events = log.EventsSince(nMark);
    std::vector<DWORD> ids;
    for (const TracedEvent& e : events) {
        ids.push_back(e.dwId);
        EXPECT_TRUE(e.strings.empty()) << std::hex << e.dwId;
        EXPECT_EQ((e.dwId >> 28) == 0xA ? EVENTLOG_WARNING_TYPE : EVENTLOG_INFORMATION_TYPE, e.wType)
            << std::hex << e.dwId;
    }
    // The start's own rescan and control 128 each find "Enable" off.
    EXPECT_EQ((std::vector<DWORD>{MSG_SERVICE_STARTED, MSG_NOT_ENABLED_RESCAN, MSG_NOT_ENABLED_RESCAN,
                                  MSG_SERVICE_STOPPING, MSG_SERVICE_STOPPED}),
              ids);
}

// Stores settings in the product key as the configuration utility would.
void StoreSettings(void (*pfnEdit)(MyOpts&))
{
    AppInstance app(GetModuleHandleW(nullptr), nullptr);
    ProductInfo::EnterApp(&app);
    app.SetAppRootKey(kProductRootKey);
    MyOpts opts;
    opts.Reset();
    pfnEdit(opts);
    EXPECT_TRUE(opts.Store());
    ProductInfo::LeaveApp(&app);
}

// The ids of the events written since nMark, once at least nWanted of id are there (or
// after a generous number of looks).
std::vector<DWORD> WaitForEvents(ServicesLog& log, long long nMark, DWORD dwId, size_t nWanted)
{
    std::vector<DWORD> ids;
    for (int i = 0; i < 200; ++i) {
        ids.clear();
        for (const TracedEvent& e : log.EventsSince(nMark))
            ids.push_back(e.dwId);
        if (static_cast<size_t>(std::count(ids.begin(), ids.end(), dwId)) >= nWanted)
            break;
        Sleep(100);
    }
    return ids;
}

TEST_F(RealService, SettingsWrittenAtInstallAreReloadedByTheRunningService)
{
    ServicesLog log;
    ASSERT_TRUE(log.Open()) << "KV_SERVICES_LOG names the trace of the service processes";
    {
        RegKey key;
        ASSERT_TRUE(key.Open(kProductRootKey, nullptr, 1));
        ASSERT_TRUE(key.PutDword(L"Enable", 0, 1));
    }
    long long nMark = log.Mark();
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    std::vector<DWORD> started = WaitForEvents(log, nMark, MSG_NOT_ENABLED_RESCAN, 1);
    ASSERT_EQ(1, std::count(started.begin(), started.end(), static_cast<DWORD>(MSG_NOT_ENABLED_RESCAN)))
        << "the start's own rescan";

    long long nWritten = log.Mark();
    wchar_t szWhy[256];
    ASSERT_TRUE(WriteInstallSettings(L"MessageTimeout\x1F" L"7\x1E", szWhy, 256)) << szWhy;
    std::vector<DWORD> after = WaitForEvents(log, nWritten, MSG_NOT_ENABLED_RESCAN, 1);
    EXPECT_EQ(1, std::count(after.begin(), after.end(), static_cast<DWORD>(MSG_NOT_ENABLED_RESCAN)))
        << "one reload after the write";
    RegKey key;
    ASSERT_TRUE(key.Open(kProductRootKey, nullptr, 0));
    DWORD dwValue = 0, cb = sizeof(dwValue);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key.hKey, L"MessageTimeout", nullptr, nullptr,
                                              reinterpret_cast<BYTE*>(&dwValue), &cb));
    EXPECT_EQ(7u, dwValue);
}

TEST_F(RealService, AnAdmittedSessionIsReportedWithItsAccount)
{
    ServicesLog log;
    ASSERT_TRUE(log.Open());
    StoreSettings([](MyOpts& o) {
        o.bEnable = 1;
        o.listInclude.RemoveAll();
        o.listInclude.Add(L"alice");
        o.listExclude.RemoveAll();
    });
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nChars = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nChars));
    ASSERT_TRUE(WtsScript::Reset());
    ASSERT_TRUE(WtsScript::SetSessions({{5, WTSActive, L"alice", szComputer, L""}}));

    long long nMark = log.Mark();
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_TRUE(WtsScript::WaitForRecord(L"token", 5, 20000, nullptr)) << "the session's thread runs";
    ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
    ASSERT_TRUE(ServiceIsGone());
    WtsScript::Reset();

    std::vector<TracedEvent> events = log.EventsSince(nMark);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(MSG_SERVICE_STARTED, events.front().dwId);
    EXPECT_EQ(MSG_MONITORING_USER, events[1].dwId);
    EXPECT_EQ(EVENTLOG_INFORMATION_TYPE, events[1].wType);
    EXPECT_EQ((std::vector<std::wstring>{L"alice"}), events[1].strings);
    EXPECT_EQ(MSG_SERVICE_STOPPING, events[events.size() - 2].dwId);
    EXPECT_EQ(MSG_SERVICE_STOPPED, events.back().dwId);
    for (const TracedEvent& e : events)
        EXPECT_EQ(EventTypeForId(e.dwId), e.wType) << std::hex << e.dwId;
}

TEST_F(RealService, QuitSignalHasNoNameAndEndOfMonitoringIsDelivered)
{
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    // Monitors get the service's quit event as a handle: no name that anybody could open,
    // create first or hold across a restart.
    SetLastError(0);
    HANDLE hQuit = OpenEventW(SYNCHRONIZE, FALSE, L"Global\\KelvaneEventQuit");
    EXPECT_EQ(nullptr, hQuit);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    if (hQuit)
        CloseHandle(hQuit);
    EXPECT_EQ(1u, RunHost(exe, L"/uninstall-msi").dwExitCode);
}

// Control 129 leaves the running service in the state "monitoring ended", which its status
// tells the settings utility; control 128 ends the state.
TEST_F(RealService, EndedMonitoringIsReportedInTheStatusUntilAReload)
{
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_FALSE(IsServiceMonitoringEnded());
    auto WaitForEnded = [](bool bEnded) {
        for (int i = 0; i < 100; ++i) {
            if ((IsServiceMonitoringEnded() != 0) == bEnded)
                return true;
            Sleep(100);
        }
        return false;
    };
    ASSERT_TRUE(SendServiceControl(KV_CONTROL_END_MONITORING));
    EXPECT_TRUE(WaitForEnded(true));
    EXPECT_TRUE(IsServiceRunning()) << "the service runs on";
    ASSERT_TRUE(SendServiceControl(KV_CONTROL_RELOAD));
    EXPECT_TRUE(WaitForEnded(false));
    EXPECT_TRUE(IsServiceRunning());
}

// What the installer hands to SetServiceObjectSecurity, kept for the checks.
std::vector<std::wstring> passedDacls;

BOOL WINAPI RecordSecurity(SC_HANDLE hService, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR pSD)
{
    LPWSTR pszSddl = nullptr;
    if (info == DACL_SECURITY_INFORMATION &&
        ConvertSecurityDescriptorToStringSecurityDescriptorW(pSD, SDDL_REVISION_1, info, &pszSddl, nullptr)) {
        passedDacls.push_back(pszSddl);
        LocalFree(pszSddl);
    } else {
        passedDacls.push_back(L"unexpected");
    }
    return SetServiceObjectSecurity(hService, info, pSD);
}

TEST_F(RealService, OnlySystemAndAdministratorsControlTheService)
{
    pfnSetServiceObjectSecurity = RecordSecurity;
    passedDacls.clear();
    EXPECT_TRUE(InstallService(nullptr, 1)) << "a new service";
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_TRUE(InstallService(nullptr, 1)) << "an existing, running service";
    pfnSetServiceObjectSecurity = SetServiceObjectSecurity;
    ASSERT_EQ(2u, passedDacls.size()) << "both paths set the security";

    const DWORD dwControl = SERVICE_USER_DEFINED_CONTROL | SERVICE_STOP | SERVICE_CHANGE_CONFIG | DELETE |
                            WRITE_DAC | WRITE_OWNER | SERVICE_PAUSE_CONTINUE | SERVICE_START;
    const DWORD dwQuery = SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG | SERVICE_INTERROGATE | READ_CONTROL;
    for (const std::wstring& dacl : passedDacls) {
        EXPECT_EQ(dwControl, RightsOf(dacl, L"BA") & dwControl) << dacl;
        EXPECT_EQ(SERVICE_USER_DEFINED_CONTROL | SERVICE_STOP, RightsOf(dacl, L"SY") & dwControl & ~SERVICE_START &
                                                                   ~SERVICE_PAUSE_CONTINUE)
            << dacl;
        for (const wchar_t* pszUsers : {L"IU", L"SU"}) {
            EXPECT_EQ(dwQuery, RightsOf(dacl, pszUsers) & dwQuery) << pszUsers << " " << dacl;
            EXPECT_EQ(0u, RightsOf(dacl, pszUsers) & dwControl) << pszUsers << " " << dacl;
        }
        for (const wchar_t* pszOthers : {L"WD", L"AU", L"BU"})
            EXPECT_EQ(0u, RightsOf(dacl, pszOthers)) << pszOthers << " " << dacl;
    }
}

} // namespace

namespace {

// The deliverables copied into a folder of the rig that every account may write.
class OpenFolderCopy {
public:
    std::wstring folder = L"C:\\Kelvane open";
    std::wstring exe = HostExeInFolder(folder);
    std::wstring dll = folder + (sizeof(void*) == 8 ? L"\\KV64.dll" : L"\\KV32.dll");
    bool bCopied = false;

    OpenFolderCopy()
    {
        std::wstring from = TestFolder();
        bCopied = CopyFileW(HostExeInFolder(from).c_str(), exe.c_str(), FALSE) &&
                  CopyFileW((from + dll.substr(folder.size())).c_str(), dll.c_str(), FALSE);
    }
    ~OpenFolderCopy()
    {
        for (int i = 0; i < 50 && (!DeleteFileW(exe.c_str()) || !DeleteFileW(dll.c_str())); ++i)
            Sleep(100);
    }
};

TEST_F(RealService, RefusedFromAFolderThatOthersCanChange)
{
    OpenFolderCopy open;
    ASSERT_TRUE(open.bCopied) << "the rig makes C:\\Kelvane open";

    EXPECT_EQ(1u, RunHost(open.exe, L"/load-silent").dwExitCode);
    EXPECT_TRUE(ServiceIsGone()) << "nothing created";

    HostRun run = RunHost(open.exe, L"/load", [](size_t, const std::wstring&) { return IDCANCEL; });
    EXPECT_EQ(1u, run.dwExitCode);
    ASSERT_EQ(1u, run.boxTexts.size());
    EXPECT_EQ(0u, run.boxTexts[0].find(L"Kelvane|Cannot register Kelvane service.\n\n")) << run.boxTexts[0];
    EXPECT_NE(std::wstring::npos, run.boxTexts[0].find(L"\"" + open.folder + L"\"")) << "names the folder";
    EXPECT_NE(std::wstring::npos, run.boxTexts[0].find(L"SYSTEM, Administrators and TrustedInstaller"));
    EXPECT_TRUE(ServiceIsGone());

    // A service installed from a safe folder stays as it is, running.
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    Config before;
    ASSERT_TRUE(ReadConfig(&before));
    EXPECT_EQ(1u, RunHost(open.exe, L"/load-silent").dwExitCode);
    Config after;
    ASSERT_TRUE(ReadConfig(&after));
    EXPECT_TRUE(before == after);
    EXPECT_EQ(ExpectedCmdLine(exe), after.binaryPath);
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING));
}

TEST(ExistingService, PlanFromItsCommandLine)
{
    const wchar_t* pszOwn = L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /service";
    const struct {
        const wchar_t* pszCurrent;
        int bRunning;
        ExistingServicePlan plan;
        const char* pszWhy;
    } cases[] = {
        {pszOwn, 1, {0, 0, 0}, "this host, running: nothing to do"},
        {pszOwn, 0, {0, 0, 1}, "this host, stopped: started"},
        {L"\"c:\\program files\\KELVANE\\kv64.exe\" /service", 0, {0, 0, 1}, "the same path in other case"},
        {L"\"C:\\Users\\Public\\Kelvane\\KV64.EXE\" /service", 0, {1, 0, 1}, "another folder, stopped"},
        {L"\"C:\\Users\\Public\\Kelvane\\KV64.EXE\" /service", 1, {1, 1, 1}, "another folder, running"},
        {L"C:\\Program Files\\Kelvane\\KV64.EXE /service", 0, {1, 0, 1}, "unquoted: another program runs"},
        {L"\"C:\\Program Files\\Kelvane\\KV64.EXE\" /service /x", 1, {1, 1, 1}, "other arguments"},
        {L"", 0, {1, 0, 1}, "no command line"},
    };
    for (const auto& c : cases) {
        ExistingServicePlan plan = PlanExistingService(c.pszCurrent, pszOwn, c.bRunning);
        EXPECT_EQ(c.plan.bRepoint, plan.bRepoint) << c.pszWhy;
        EXPECT_EQ(c.plan.bStop, plan.bStop) << c.pszWhy;
        EXPECT_EQ(c.plan.bStart, plan.bStart) << c.pszWhy;
    }

    const struct {
        const wchar_t* pszCmdLine;
        const wchar_t* pszExe;  // null: none
    } exes[] = {
        {pszOwn, L"C:\\Program Files\\Kelvane\\KV64.EXE"},
        {L"C:\\Kelvane\\KV64.EXE /service", L"C:\\Kelvane\\KV64.EXE"},
        {L"C:\\Kelvane\\KV64.EXE", L"C:\\Kelvane\\KV64.EXE"},
        {L"\"C:\\Kelvane\\KV64.EXE", L"C:\\Kelvane\\KV64.EXE"},
        {L"\"\" /service", nullptr},
        {L"", nullptr},
    };
    for (const auto& c : exes) {
        wchar_t sz[MAX_PATH] = L"?";
        EXPECT_EQ(c.pszExe ? 1 : 0, ServiceExeOfCmdLine(c.pszCmdLine, sz, MAX_PATH)) << c.pszCmdLine;
        EXPECT_STREQ(c.pszExe ? c.pszExe : L"", sz) << c.pszCmdLine;
    }
    wchar_t szSmall[8];
    EXPECT_EQ(0, ServiceExeOfCmdLine(pszOwn, szSmall, 8)) << "does not fit";
}

// Registers the service by hand, as an earlier installation would have, running exePath.
bool RegisterByHand(const std::wstring& exePath)
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
    std::wstring cmd = L"\"" + exePath + L"\" /service";
    ScHandle service(manager.h ? CreateServiceW(manager, L"Kelvane", L"Kelvane", SERVICE_ALL_ACCESS,
                                                SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                                cmd.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr)
                               : nullptr);
    return service.h != nullptr;
}

bool StartByHand()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager.h ? OpenServiceW(manager, L"Kelvane", SERVICE_START) : nullptr);
    return service.h && StartServiceW(service, 0, nullptr);
}

// The program file of the service's running process; empty when it does not run.
std::wstring RunningImage()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(manager.h ? OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_STATUS) : nullptr);
    SERVICE_STATUS_PROCESS status = {};
    DWORD cb = 0;
    if (!service.h || !QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                            sizeof(status), &cb) ||
        status.dwCurrentState != SERVICE_RUNNING || !status.dwProcessId)
        return L"";
    HANDLE hProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, status.dwProcessId);
    wchar_t sz[MAX_PATH] = L"";
    DWORD n = MAX_PATH;
    if (!hProcess || !QueryFullProcessImageNameW(hProcess, 0, sz, &n))
        sz[0] = 0;
    if (hProcess)
        CloseHandle(hProcess);
    return sz;
}

TEST_F(RealService, AnExistingServiceFromAnotherFolderRunsThisHostOrNothing)
{
    OpenFolderCopy open;
    ASSERT_TRUE(open.bCopied) << "the rig makes C:\\Kelvane open";
    const struct {
        std::wstring registered;
        bool bRunningBefore;
        const char* pszWhy;
    } cases[] = {
        {open.exe, false, "registered from a folder that others can change, stopped"},
        {open.exe, true, "registered from a folder that others can change, running"},
        {L"C:\\windows\\Kelvane missing\\KV64.EXE", false, "registered at a program that is gone"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(RegisterByHand(c.registered)) << c.pszWhy;
        if (c.bRunningBefore) {
            ASSERT_TRUE(StartByHand()) << c.pszWhy;
            ASSERT_TRUE(WaitForState(SERVICE_RUNNING)) << c.pszWhy;
            ASSERT_EQ(0, _wcsicmp(c.registered.c_str(), RunningImage().c_str())) << RunningImage();
        }
        HostRun run = RunHost(exe, L"/load-silent");
        EXPECT_EQ(0u, run.dwExitCode) << c.pszWhy;
        EXPECT_TRUE(run.boxTexts.empty()) << c.pszWhy;
        Config config;
        ASSERT_TRUE(ReadConfig(&config)) << c.pszWhy;
        EXPECT_EQ(ExpectedCmdLine(exe), config.binaryPath) << c.pszWhy;
        EXPECT_EQ(static_cast<DWORD>(SERVICE_AUTO_START), config.dwStart) << c.pszWhy;
        ASSERT_TRUE(WaitForState(SERVICE_RUNNING)) << c.pszWhy;
        EXPECT_EQ(0, _wcsicmp(exe.c_str(), RunningImage().c_str())) << c.pszWhy << ": runs " << RunningImage();
        RemoveService();
    }

    // From the folder that others can change, the same service is refused: nothing starts,
    // the service keeps its command line, and the non-silent form names the folder.
    ASSERT_TRUE(RegisterByHand(open.exe));
    EXPECT_EQ(1u, RunHost(open.exe, L"/load-silent").dwExitCode);
    HostRun run = RunHost(open.exe, L"/load", [](size_t, const std::wstring&) { return IDCANCEL; });
    EXPECT_EQ(1u, run.dwExitCode);
    ASSERT_EQ(1u, run.boxTexts.size());
    EXPECT_NE(std::wstring::npos, run.boxTexts[0].find(L"\"" + open.folder + L"\"")) << run.boxTexts[0];
    SERVICE_STATUS status = {};
    ASSERT_TRUE(QueryStatus(&status));
    EXPECT_EQ(static_cast<DWORD>(SERVICE_STOPPED), status.dwCurrentState) << "never started";
    Config config;
    ASSERT_TRUE(ReadConfig(&config));
    EXPECT_EQ(ExpectedCmdLine(open.exe), config.binaryPath);
}

// The access list as the service control manager keeps it, as SDDL; empty when it keeps none
// (Wine answers an empty list and writes no Security key).
std::wstring DaclKeptBySystem()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager, L"Kelvane", READ_CONTROL));
    std::vector<BYTE> buf(8192);
    DWORD cb = 0;
    std::wstring kept;
    if (service.h && QueryServiceObjectSecurity(service, DACL_SECURITY_INFORMATION, buf.data(),
                                                static_cast<DWORD>(buf.size()), &cb)) {
        LPWSTR psz = nullptr;
        if (ConvertSecurityDescriptorToStringSecurityDescriptorW(buf.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                                 &psz, nullptr)) {
            kept = psz;
            LocalFree(psz);
        }
    }
    HKEY hKey = nullptr;
    DWORD cbKey = static_cast<DWORD>(buf.size());
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvane\\Security", 0, KEY_READ,
                      &hKey) == ERROR_SUCCESS) {
        if (RegQueryValueExW(hKey, L"Security", nullptr, nullptr, buf.data(), &cbKey) == ERROR_SUCCESS) {
            LPWSTR psz = nullptr;
            if (ConvertSecurityDescriptorToStringSecurityDescriptorW(buf.data(), SDDL_REVISION_1,
                                                                     DACL_SECURITY_INFORMATION, &psz, nullptr)) {
                if (kept.empty() || kept == L"D:")
                    kept = psz;
                LocalFree(psz);
            }
        }
        RegCloseKey(hKey);
    }
    return kept == L"D:" ? L"" : kept;
}

BOOL WINAPI FailSecurity(SC_HANDLE, SECURITY_INFORMATION, PSECURITY_DESCRIPTOR)
{
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// Makes the installed service fail to start: its executable is not there.
BOOL WINAPI FailStart(SC_HANDLE, DWORD, LPCWSTR*)
{
    SetLastError(ERROR_SERVICE_LOGON_FAILED);
    return FALSE;
}

bool StopByHand()
{
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager, L"Kelvane", SERVICE_STOP | SERVICE_QUERY_STATUS));
    return service.h && StopServiceAndWait(service);
}

// The access list read back from where the service control manager keeps it.
TEST_F(RealService, TheSystemKeepsAnAccessListThatShutsOutUsers)
{
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    const std::wstring kept = DaclKeptBySystem();
    if (kept.empty())
        GTEST_SKIP() << "the service control manager keeps no access list here (an empty list, no Security key): "
                        "only the list passed is checked, in OnlySystemAndAdministratorsControlTheService";
    EXPECT_EQ(0u, RightsOf(kept, L"IU") & (SERVICE_USER_DEFINED_CONTROL | SERVICE_STOP)) << kept;
    EXPECT_EQ(0u, RightsOf(kept, L"WD")) << kept;
}

TEST_F(RealService, FailuresOnAnExistingServiceAreReported)
{
    ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode);
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    // Running, but its access list cannot be set: control 129 would stay open to users.
    pfnSetServiceObjectSecurity = FailSecurity;
    SetLastError(0);
    int bInstalled = InstallService(nullptr, 1);
    DWORD dwError = GetLastError();
    pfnSetServiceObjectSecurity = SetServiceObjectSecurity;
    EXPECT_FALSE(bInstalled);
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), dwError);
    EXPECT_TRUE(WaitForState(SERVICE_RUNNING)) << "the service that was there stays";

    // Stopped, and it cannot be started.
    ASSERT_TRUE(StopByHand());
    pfnStartServiceW = FailStart;
    int bSilent = 1, bShown = 1;
    std::vector<SeenBox> silentBoxes, boxes;
    {
        BoxWatcher watcher(IDCANCEL);
        SetLastError(0);
        bSilent = InstallService(nullptr, 1);
        dwError = GetLastError();
        silentBoxes = watcher.Boxes();
        bShown = InstallService(nullptr, 0);
        boxes = watcher.Boxes();
    }
    pfnStartServiceW = StartServiceW;
    EXPECT_FALSE(bSilent);
    EXPECT_EQ(static_cast<DWORD>(ERROR_SERVICE_LOGON_FAILED), dwError);
    EXPECT_TRUE(silentBoxes.empty());
    EXPECT_FALSE(bShown) << "cancelled";
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"Kelvane", boxes[0].strCaption);
    const std::wstring failed = L"Cannot register Kelvane service.\n\n";
    EXPECT_EQ(0u, boxes[0].strText.find(failed)) << boxes[0].strText;
    EXPECT_GT(boxes[0].strText.size(), failed.size()) << "the system's text follows";
    Config config;
    EXPECT_TRUE(ReadConfig(&config)) << "not removed: it existed before";
}

// What the installer hands to ChangeServiceConfig2W for the recovery, kept for the checks.
struct PassedRecovery {
    DWORD dwReset;
    std::vector<SC_ACTION> actions;
    bool bCommandOrMessage;
};
std::vector<PassedRecovery> passedRecovery;
// The failure-actions flags passed, in order.
std::vector<BOOL> passedFlags;

BOOL WINAPI RecordRecovery(SC_HANDLE hService, DWORD dwLevel, LPVOID pInfo)
{
    if (dwLevel == SERVICE_CONFIG_FAILURE_ACTIONS_FLAG)
        passedFlags.push_back(static_cast<const SERVICE_FAILURE_ACTIONS_FLAG*>(pInfo)->fFailureActionsOnNonCrashFailures);
    if (dwLevel == SERVICE_CONFIG_FAILURE_ACTIONS) {
        const SERVICE_FAILURE_ACTIONSW* p = static_cast<const SERVICE_FAILURE_ACTIONSW*>(pInfo);
        PassedRecovery r = {p->dwResetPeriod, std::vector<SC_ACTION>(p->lpsaActions, p->lpsaActions + p->cActions),
                            (p->lpCommand && *p->lpCommand) || (p->lpRebootMsg && *p->lpRebootMsg)};
        passedRecovery.push_back(r);
    }
    return ChangeServiceConfig2W(hService, dwLevel, pInfo);
}

std::vector<std::pair<DWORD, DWORD>> Pairs(const std::vector<SC_ACTION>& actions)
{
    std::vector<std::pair<DWORD, DWORD>> pairs;
    for (const SC_ACTION& a : actions)
        pairs.push_back({static_cast<DWORD>(a.Type), a.Delay});
    return pairs;
}

const std::vector<std::pair<DWORD, DWORD>> kRecovery = {
    {SC_ACTION_RESTART, 60000}, {SC_ACTION_RESTART, 60000}, {SC_ACTION_NONE, 0}};

TEST_F(RealService, RestartedAfterAFailureTwiceADay)
{
    pfnChangeServiceConfig2W = RecordRecovery;
    passedRecovery.clear();
    EXPECT_TRUE(InstallService(nullptr, 1)) << "a new service";
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_TRUE(InstallService(nullptr, 1)) << "an existing service, brought up to date";
    pfnChangeServiceConfig2W = ChangeServiceConfig2W;
    ASSERT_EQ(2u, passedRecovery.size());
    for (const PassedRecovery& r : passedRecovery) {
        EXPECT_EQ(86400u, r.dwReset);
        EXPECT_EQ(kRecovery, Pairs(r.actions));
        EXPECT_FALSE(r.bCommandOrMessage);
    }

    // Read back where the service control manager keeps it.
    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_CONFIG));
    ASSERT_TRUE(service.h);
    std::vector<BYTE> buf(8192);
    DWORD cb = 0;
    if (QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS, buf.data(), static_cast<DWORD>(buf.size()),
                             &cb)) {
        const SERVICE_FAILURE_ACTIONSW* p = reinterpret_cast<const SERVICE_FAILURE_ACTIONSW*>(buf.data());
        EXPECT_EQ(86400u, p->dwResetPeriod);
        EXPECT_EQ(kRecovery, Pairs(std::vector<SC_ACTION>(p->lpsaActions, p->lpsaActions + p->cActions)));
    } else {
        DWORD dwError = GetLastError();
        HKEY hKey = nullptr;
        bool bKept = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvane", 0, KEY_READ,
                                   &hKey) == ERROR_SUCCESS &&
                     RegQueryValueExW(hKey, L"FailureActions", nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        if (hKey)
            RegCloseKey(hKey);
        EXPECT_FALSE(bKept) << "kept, but not answered";
        EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_LEVEL), dwError) << "only a system without recovery may not answer";
        GTEST_SKIP() << "the service control manager keeps no recovery here (error " << dwError
                     << "): only the recovery passed is checked";
    }
}

// The recovery also covers a service that stops itself with an error: the flag is set at
// each install and read back where the service control manager keeps it.
TEST_F(RealService, RestartedAlsoAfterAStopWithAnError)
{
    pfnChangeServiceConfig2W = RecordRecovery;
    passedFlags.clear();
    EXPECT_TRUE(InstallService(nullptr, 1)) << "a new service";
    ASSERT_TRUE(WaitForState(SERVICE_RUNNING));
    EXPECT_TRUE(InstallService(nullptr, 1)) << "an existing service, brought up to date";
    pfnChangeServiceConfig2W = ChangeServiceConfig2W;
    EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE}), passedFlags);

    ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    ScHandle service(OpenServiceW(manager, L"Kelvane", SERVICE_QUERY_CONFIG));
    ASSERT_TRUE(service.h);
    SERVICE_FAILURE_ACTIONS_FLAG flag = {FALSE};
    DWORD cb = 0;
    if (!QueryServiceConfig2W(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, reinterpret_cast<BYTE*>(&flag),
                              sizeof(flag), &cb)) {
        const DWORD dwError = GetLastError();
        GTEST_SKIP() << "the service control manager does not answer the flag here (error " << dwError
                     << "): only the flag passed is checked";
    }
    EXPECT_TRUE(flag.fFailureActionsOnNonCrashFailures);
}

} // namespace

namespace {

// The settings lock's name made first by another account and held, or the real lock held by
// a trusted process that never lets go; lives on a thread of its own.
class LockHolder {
public:
    explicit LockHolder(const std::wstring& sddl) : sddl(sddl)
    {
        HANDLE hReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread = std::thread([this, hReady] {
            PSECURITY_DESCRIPTOR pSD = nullptr;
            if (ConvertStringSecurityDescriptorToSecurityDescriptorW(this->sddl.c_str(), SDDL_REVISION_1, &pSD,
                                                                     nullptr)) {
                SECURITY_ATTRIBUTES sa = {sizeof(sa), pSD, FALSE};
                hMutex = CreateMutexW(&sa, TRUE, SettingsLock::pszName);
                bHeld = hMutex && GetLastError() != ERROR_ALREADY_EXISTS;
                LocalFree(pSD);
            }
            SetEvent(hReady);
            WaitForSingleObject(hDone, INFINITE);
            if (hMutex)
                CloseHandle(hMutex);
        });
        WaitForSingleObject(hReady, INFINITE);
        CloseHandle(hReady);
    }
    ~LockHolder()
    {
        SetEvent(hDone);
        thread.join();
        CloseHandle(hDone);
    }
    std::wstring sddl;
    bool bHeld = false;

private:
    HANDLE hDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hMutex = nullptr;
    std::thread thread;
};

TEST_F(RealService, ASettingsLockTakenOrHeldByOthersNeverStopsMonitoring)
{
    const struct {
        const char* pszCase;
        std::wstring sddl;
    } cases[] = {
        {"a user made the name first and holds it", L"O:S-1-5-21-1-2-3-1001D:(A;;GA;;;WD)"},
        {"a user made the name first, closed to all", L"O:S-1-5-21-1-2-3-1001D:P"},
        {"a trusted holder that never lets go", SettingsLock::pszSddl},
    };
    wchar_t szComputer[MAX_COMPUTERNAME_LENGTH + 1];
    DWORD nChars = MAX_COMPUTERNAME_LENGTH + 1;
    ASSERT_TRUE(GetComputerNameW(szComputer, &nChars));
    DWORD dwStoreWait = SettingsLock::dwStoreWaitMs;
    SettingsLock::dwStoreWaitMs = 500;
    for (const auto& c : cases) {
        LockHolder holder(c.sddl);
        ASSERT_TRUE(holder.bHeld) << c.pszCase;
        StoreSettings([](MyOpts& o) {
            o.bEnable = 1;
            o.listInclude.RemoveAll();
            o.listInclude.Add(L"alice");
            o.listExclude.RemoveAll();
        });
        ASSERT_TRUE(WtsScript::Reset());
        ASSERT_TRUE(WtsScript::SetSessions({{5, WTSActive, L"alice", szComputer, L""}}));
        ASSERT_EQ(0u, RunHost(exe, L"/load-silent").dwExitCode) << c.pszCase;
        ASSERT_TRUE(WaitForState(SERVICE_RUNNING)) << c.pszCase;
        EXPECT_TRUE(WtsScript::WaitForRecord(L"token", 5, 20000, nullptr)) << c.pszCase << ": the session is monitored";
        EXPECT_TRUE(SendServiceControl(128)) << c.pszCase << ": reload";
        Sleep(500);
        EXPECT_TRUE(WaitForState(SERVICE_RUNNING)) << c.pszCase;
        ASSERT_EQ(0u, RunHost(exe, L"/unload-silent").dwExitCode);
        ASSERT_TRUE(ServiceIsGone());
        WtsScript::Reset();
    }
    SettingsLock::dwStoreWaitMs = dwStoreWait;
}

} // namespace

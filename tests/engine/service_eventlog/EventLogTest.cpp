// The event source's message table in the engine library, what the reports write, and the
// power-failure events as the event log of the test prefix receives them.
#include "engine/service/host/EventLog.h"
#include "engine/service/host/ServiceControl.h"
#include "engine/service/power/PowerAction.h"
#include "tests/engine/service_install/ServicesLog.h"
#include "engine/settings/MyOpts.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct Expected {
    DWORD dwId;
    WORD wType;
    const wchar_t* pszText;
};

const Expected kTable[] = {
    {MSG_SERVICE_STARTED, EVENTLOG_INFORMATION_TYPE, L"Kelvane service started."},
    {MSG_SERVICE_STOPPING, EVENTLOG_INFORMATION_TYPE, L"Kelvane service initiated a stop sequence."},
    {MSG_SERVICE_STOPPED, EVENTLOG_INFORMATION_TYPE, L"Kelvane service stopped."},
    {MSG_MONITORING_USER, EVENTLOG_INFORMATION_TYPE, L"Kelvane started monitoring the user '%1'. "},
    {MSG_SKIPPED_EXCLUDED_USER, EVENTLOG_INFORMATION_TYPE,
     L"Kelvane skipped the user '%1' from monitoring, because that user was listed in the 'Do not apply to' list. "},
    {MSG_SKIPPED_EXCLUDED_GROUP, EVENTLOG_INFORMATION_TYPE,
     L"Kelvane skipped the user '%1' from monitoring, because the user was a member of the group '%2' listed in "
     L"the 'Do not apply to' list."},
    {MSG_SKIPPED_NOT_INCLUDED, EVENTLOG_INFORMATION_TYPE,
     L"Kelvane skipped the user '%1' from monitoring, because the 'Apply To' list was not empty, and the user was "
     L"not included in it. "},
    {MSG_LOGGED_OFF, EVENTLOG_INFORMATION_TYPE, L"Kelvane logged off the user '%1'."},
    {MSG_LOGOFF_FAILED, EVENTLOG_ERROR_TYPE, L"Kelvane could not log off the user '%1'. (Code %2)"},
    {MSG_NOT_ENABLED_RESCAN, EVENTLOG_WARNING_TYPE,
     L"Kelvane did not start monitoring because Kelvane was not enabled at that time."},
    {MSG_NOT_ENABLED_LOGON, EVENTLOG_WARNING_TYPE,
     L"Kelvane did not process a logon event because Kelvane was not enabled at that time."},
    {MSG_NOT_ENABLED_IDLE, EVENTLOG_WARNING_TYPE,
     L"Kelvane did not process the idle timeout for user '%1' because Kelvane was not enabled at that time."},
    {MSG_MONITOR_START_FAILED, EVENTLOG_ERROR_TYPE,
     L"Kelvane could not start a monitor process for the user '%1'. (Code %2)"},
    {MSG_SHUTDOWN_INITIATED, EVENTLOG_INFORMATION_TYPE,
     L"Kelvane service initiated a shutdown because no user has logged on to the computer during the shutdown "
     L"timeout period."},
    {MSG_SHUTDOWN_FAILED, EVENTLOG_ERROR_TYPE,
     L"Kelvane encountered an error returned from InitiateSystemShutdownEx(). (Code %1)"},
    {MSG_SUSPEND_INITIATED, EVENTLOG_INFORMATION_TYPE,
     L"Kelvane service initiated a suspend because no user has logged on to the computer during the shutdown "
     L"timeout period."},
    {MSG_SUSPEND_FAILED, EVENTLOG_ERROR_TYPE, L"Kelvane encountered an error returned from SetSuspendState(). (Code %1)"},
    {MSG_SETTING_OUT_OF_RANGE, EVENTLOG_WARNING_TYPE,
     L"The setting %1 holds %2, which is outside its range. Kelvane uses %3 instead."},
    {MSG_GROUPS_UNKNOWN, EVENTLOG_WARNING_TYPE,
     L"Kelvane could not learn the groups of the user '%1' for 15 minutes. The session is not monitored until the "
     L"groups are known."},
};

class EngineModule {
public:
    HMODULE h;
    EngineModule() : h(LoadLibraryExW(sizeof(void*) == 8 ? L"KV64.dll" : L"KV32.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~EngineModule()
    {
        if (h)
            FreeLibrary(h);
    }
};

std::wstring FormatFromEngine(HMODULE hEngine, DWORD dwId, const DWORD_PTR* pArgs)
{
    wchar_t sz[1024] = L"";
    DWORD dwFlags = FORMAT_MESSAGE_FROM_HMODULE | (pArgs ? FORMAT_MESSAGE_ARGUMENT_ARRAY : FORMAT_MESSAGE_IGNORE_INSERTS);
    DWORD n = FormatMessageW(dwFlags, hEngine, dwId, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), sz, 1024,
                             reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(pArgs)));
    return std::wstring(sz, n);
}

TEST(EventMessages, EveryTextOfTheTableIsInTheEngineLibrary)
{
    EngineModule engine;
    ASSERT_TRUE(engine.h);
    for (const Expected& e : kTable) {
        EXPECT_EQ(std::wstring(e.pszText) + L"\r\n", FormatFromEngine(engine.h, e.dwId, nullptr))
            << std::hex << e.dwId;
        EXPECT_EQ(e.wType, EventTypeForId(e.dwId)) << std::hex << e.dwId;
    }
    // The ids have the message-compiler layout: severity, customer bit, facility 0.
    EXPECT_EQ(0x60000001u, MSG_SERVICE_STARTED);
    EXPECT_EQ(0x6000000Au, MSG_LOGGED_OFF);
    EXPECT_EQ(0xA000000Cu, MSG_NOT_ENABLED_RESCAN);
    EXPECT_EQ(0xE000000Bu, MSG_LOGOFF_FAILED);
    EXPECT_EQ(0xE0000015u, MSG_SUSPEND_FAILED);
    EXPECT_EQ(static_cast<WORD>(EVENTLOG_SUCCESS), EventTypeForId(0x20000001));

    // Insertion strings land where the administrator reads them.
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(L"CORP\\ann"), reinterpret_cast<DWORD_PTR>(L"5")};
    EXPECT_EQ(L"Kelvane could not log off the user 'CORP\\ann'. (Code 5)\r\n",
              FormatFromEngine(engine.h, MSG_LOGOFF_FAILED, args));
}

struct Written {
    DWORD dwId;
    WORD wType;
    std::vector<std::wstring> strings;
};
std::vector<Written> written;

void RecordEvent(DWORD dwId, WORD wType, WORD nStrings, const wchar_t* const* ppsz)
{
    Written w = {dwId, wType, {}};
    for (WORD i = 0; i < nStrings; ++i)
        w.strings.push_back(ppsz[i]);
    written.push_back(w);
}

class EventReports : public testing::Test {
protected:
    void SetUp() override
    {
        written.clear();
        EventLog::SetSink(RecordEvent);
    }
    void TearDown() override { EventLog::SetSink(nullptr); }
};

TEST_F(EventReports, ErrorCodeIsTheLastInsertionAndTheLastErrorSurvives)
{
    SetLastError(ERROR_ACCESS_DENIED);
    ReportEventWithError(MSG_LOGOFF_FAILED, L"ann");
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    SetLastError(1115);
    ReportEventWithError(MSG_SHUTDOWN_FAILED, nullptr);
    SetLastError(0);
    ReportEventWithError(MSG_MONITOR_START_FAILED, L"CORP\\bob");

    ASSERT_EQ(3u, written.size());
    EXPECT_EQ(MSG_LOGOFF_FAILED, written[0].dwId);
    EXPECT_EQ(EVENTLOG_ERROR_TYPE, written[0].wType);
    EXPECT_EQ((std::vector<std::wstring>{L"ann", L"5"}), written[0].strings);
    EXPECT_EQ((std::vector<std::wstring>{L"1115"}), written[1].strings);
    EXPECT_EQ((std::vector<std::wstring>{L"CORP\\bob", L"0"}), written[2].strings);
}

TEST_F(EventReports, TypesAndInsertionStringsOfTheOtherEvents)
{
    SetLastError(ERROR_NO_SUCH_USER);
    ReportServiceEvent(MSG_SERVICE_STARTED);
    ReportServiceEvent(MSG_NOT_ENABLED_RESCAN);
    ReportServiceEvent(MSG_MONITORING_USER, L"ann");
    ReportServiceEvent(MSG_SKIPPED_EXCLUDED_GROUP, L"CORP\\bob", L"Administrators");
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_SUCH_USER), GetLastError());

    ASSERT_EQ(4u, written.size());
    EXPECT_EQ(EVENTLOG_INFORMATION_TYPE, written[0].wType);
    EXPECT_TRUE(written[0].strings.empty());
    EXPECT_EQ(EVENTLOG_WARNING_TYPE, written[1].wType);
    EXPECT_TRUE(written[1].strings.empty());
    EXPECT_EQ((std::vector<std::wstring>{L"ann"}), written[2].strings);
    EXPECT_EQ((std::vector<std::wstring>{L"CORP\\bob", L"Administrators"}), written[3].strings);
}

// The power calls of a computer that can neither sleep nor shut down.
class FailingPower : public PowerApi {
public:
    int EnableShutdownPrivilege() override { return 1; }
    void DisableShutdownPrivilege() override {}
    int Suspend(int) override
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    int InitiateShutdown() override
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    int AbortShutdown() override { return 1; }
};

// Run by the service manager of the prefix (below), whose processes' event-log calls the
// prefix traces: the power action fails and its reports go to the source "Kelvane" as the
// background thread writes them.
TEST(PowerFailureEvents, DISABLED_WrittenAsAServiceProcess)
{
    ASSERT_TRUE(EventLog::Open());
    FailingPower api;
    PowerOutcome out;
    RunPowerAction(1, 1, api, out);
    for (int i = 0; i < out.nReports; i++) {
        ASSERT_TRUE(out.reports[i].bWithError);
        SetLastError(out.reports[i].dwError);
        ReportEventWithError(out.reports[i].dwEventId, nullptr);
    }
    EventLog::Close();
}

TEST(PowerFailureEvents, ReadBackFromTheEventLogWithTheirCodeInTheText)
{
    ServicesLog log;
    ASSERT_TRUE(log.Open()) << "the prefix traces its services' event-log calls";
    const long long nMark = log.Mark();
    wchar_t szExe[MAX_PATH];
    ASSERT_NE(0u, GetModuleFileNameW(nullptr, szExe, MAX_PATH));
    std::wstring strCmd = std::wstring(L"\"") + szExe +
                          L"\" --gtest_also_run_disabled_tests --gtest_filter=PowerFailureEvents.DISABLED_WrittenAsAServiceProcess";
    wchar_t szName[64];
    _snwprintf(szName, 64, L"KelvaneEventProbe%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    szName[63] = 0;
    {
        ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CREATE_SERVICE));
        ASSERT_TRUE(manager.h);
        ScHandle service(CreateServiceW(manager, szName, szName, SERVICE_START | DELETE, SERVICE_WIN32_OWN_PROCESS,
                                        SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, strCmd.c_str(), nullptr, nullptr,
                                        nullptr, nullptr, nullptr));
        ASSERT_TRUE(service.h);
        // The process writes its events and ends without answering the service manager,
        // which then reports that the start failed.
        StartServiceW(service, 0, nullptr);
        std::vector<TracedEvent> events;
        for (int i = 0; i < 300 && events.size() < 2; ++i) {
            Sleep(100);
            events = log.EventsSince(nMark);
        }
        DeleteService(service);

        ASSERT_EQ(2u, events.size());
        EngineModule engine;
        ASSERT_TRUE(engine.h);
        const struct {
            DWORD dwId;
            const wchar_t* pszText;
        } expected[] = {
            {MSG_SUSPEND_FAILED, L"Kelvane encountered an error returned from SetSuspendState(). (Code 50)\r\n"},
            {MSG_SHUTDOWN_FAILED, L"Kelvane encountered an error returned from InitiateSystemShutdownEx(). (Code 5)\r\n"},
        };
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(expected[i].dwId, events[i].dwId);
            EXPECT_EQ(EVENTLOG_ERROR_TYPE, events[i].wType);
            ASSERT_EQ(1u, events[i].strings.size());
            const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(events[i].strings[0].c_str())};
            EXPECT_EQ(expected[i].pszText, FormatFromEngine(engine.h, events[i].dwId, args));
        }
    }
}

// One warning per clamped setting, naming it, what it held and what is used; the text an
// administrator reads, and the last error kept.
TEST_F(EventReports, ClampedSettingsAreOneWarningEach)
{
    const ClampedSetting clamped[] = {{MyOpts::pszIdleTimeout, 0, 1}, {MyOpts::pszPercentCPU, -5, 1}};
    SetLastError(ERROR_FILE_NOT_FOUND);
    ReportClampedSettings(clamped, 2);
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());
    ASSERT_EQ(2u, written.size());
    for (const Written& w : written) {
        EXPECT_EQ(MSG_SETTING_OUT_OF_RANGE, w.dwId);
        EXPECT_EQ(EVENTLOG_WARNING_TYPE, w.wType);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Timeout", L"0", L"1"}), written[0].strings);
    EXPECT_EQ((std::vector<std::wstring>{L"PercentCPU", L"-5", L"1"}), written[1].strings);

    EngineModule engine;
    ASSERT_TRUE(engine.h);
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(L"Timeout"), reinterpret_cast<DWORD_PTR>(L"0"),
                              reinterpret_cast<DWORD_PTR>(L"1")};
    EXPECT_EQ(L"The setting Timeout holds 0, which is outside its range. Kelvane uses 1 instead.\r\n",
              FormatFromEngine(engine.h, MSG_SETTING_OUT_OF_RANGE, args));
}

} // namespace

// Tests of Synch and Event: names, creation rules, access lists, use across processes.
#include "foundation/Event.h"
#include <gtest/gtest.h>
#include <aclapi.h>
#include <sddl.h>
#include <stdio.h>
#include <string>

namespace {

std::wstring UniqueName(const wchar_t* pszBase)
{
    wchar_t sz[128];
    _snwprintf(sz, 128, L"KelvaneTest%s-%lu-%lu", pszBase, GetCurrentProcessId(), GetTickCount());
    return sz;
}

// Runs this program again with one disabled test selected; returns its exit code.
DWORD RunChild(const char* pszTest, const std::wstring& sEventName)
{
    wchar_t szExe[MAX_PATH];
    GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    wchar_t szCmd[1024];
    _snwprintf(szCmd, 1024, L"\"%s\" --gtest_also_run_disabled_tests --gtest_filter=EventChild.%hs", szExe, pszTest);
    SetEnvironmentVariableW(L"KV_TEST_EVENT", sEventName.c_str());
    STARTUPINFOW si = { sizeof(si) };
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, szCmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 0xFFFF;
    WaitForSingleObject(pi.hProcess, 60000);
    DWORD dwCode = 0xFFFE;
    GetExitCodeProcess(pi.hProcess, &dwCode);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return dwCode;
}

std::wstring ChildEventName()
{
    wchar_t sz[260] = L"";
    GetEnvironmentVariableW(L"KV_TEST_EVENT", sz, 260);
    return sz;
}

// Child side of the cross-process test: the narrow right is enough to set the event; a
// creation of the same name fails and keeps no handle.
TEST(EventChild, DISABLED_OpenWithModifyRightAndSet)
{
    std::wstring sName = ChildEventName();
    ASSERT_FALSE(sName.empty());
    Event evOpen;
    ASSERT_NE(0, evOpen.Open(sName.c_str(), 1, EVENT_MODIFY_STATE, FALSE)) << GetLastError();
    Event evCreate;
    EXPECT_EQ(0, evCreate.CreateNewForUser(sName.c_str(), 1, L"IU", EVENT_MODIFY_STATE, 1, 0));
    EXPECT_EQ(nullptr, evCreate.hObject);
    evOpen.Set();
}

TEST(EventAcrossProcesses, ChildOpensWithTheNarrowRightAndSetsTheGlobalEvent)
{
    std::wstring sName = UniqueName(L"Cross");
    Event ev;
    ASSERT_NE(0, ev.CreateNewForUser(sName.c_str(), 1, L"IU", EVENT_MODIFY_STATE, 1, 0));
    EXPECT_EQ(0, ev.IsSet());
    EXPECT_EQ(0u, RunChild("DISABLED_OpenWithModifyRightAndSet", sName));
    EXPECT_NE(0, ev.Wait(5000));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), ev.GetLastWaitResult());
}

// The text of an SDDL string after a round trip, as the system writes it back.
std::wstring Normalized(const wchar_t* pszSddl)
{
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(pszSddl, SDDL_REVISION_1, &pSD, nullptr))
        return L"<does not convert>";
    wchar_t* pszText = nullptr;
    std::wstring s = L"<no text>";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(pSD, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &pszText,
                                                             nullptr)) {
        s = pszText;
        LocalFree(pszText);
    }
    LocalFree(pSD);
    return s;
}

std::wstring DaclOf(HANDLE h)
{
    PACL pDacl = nullptr;
    PSECURITY_DESCRIPTOR pSD = nullptr;
    if (GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &pDacl, nullptr, &pSD) !=
        ERROR_SUCCESS)
        return L"<GetSecurityInfo failed>";
    wchar_t* pszText = nullptr;
    std::wstring s = L"<no text>";
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(pSD, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &pszText,
                                                             nullptr)) {
        s = pszText;
        LocalFree(pszText);
    }
    LocalFree(pSD);
    return s;
}

// The object may hold the generic right as given or mapped to the event's own rights.
void ExpectDacl(HANDLE h, const wchar_t* pszGeneric, const wchar_t* pszMapped)
{
    std::wstring sDacl = DaclOf(h);
    EXPECT_TRUE(sDacl == Normalized(pszGeneric) || sDacl == Normalized(pszMapped))
        << "read back " << std::string(sDacl.begin(), sDacl.end());
}

TEST(EventAccessList, ReadBackListIsTheOneBuilt)
{
    std::wstring sName = UniqueName(L"Quit");
    Event ev;
    ASSERT_NE(0, ev.CreateNewForUser(sName.c_str(), 1, L"IU", 0x100000, 1, 0));
    ExpectDacl(ev.hObject, L"D:(A;;0x100000;;;IU)(A;;GA;;;LS)", L"D:(A;;0x100000;;;IU)(A;;0x1f0003;;;LS)");

    // The same for a SID string trustee; the event is manual-reset and starts clear.
    std::wstring sName2 = UniqueName(L"Sid");
    Event ev2;
    ASSERT_NE(0, ev2.CreateNewForUser(sName2.c_str(), 0, L"S-1-5-18", EVENT_MODIFY_STATE, 1, 0));
    ExpectDacl(ev2.hObject, L"D:(A;;0x2;;;SY)(A;;GA;;;LS)", L"D:(A;;0x2;;;SY)(A;;0x1f0003;;;LS)");
    EXPECT_EQ(0, ev2.IsSet());
    ev2.Set();
    EXPECT_NE(0, ev2.IsSet());
    EXPECT_NE(0, ev2.IsSet());
    ev2.Clear();
    EXPECT_EQ(0, ev2.IsSet());
}

TEST(EventAccessList, OpeningAsksOnlyForWhatTheListGrants)
{
    // The quit event's form: interactive users may wait on it, nothing more.
    std::wstring sName = UniqueName(L"WaitOnly");
    Event ev;
    ASSERT_NE(0, ev.CreateNewForUser(sName.c_str(), 1, L"IU", SYNCHRONIZE, 1, 0));
    Event evWait, evModify;
    EXPECT_NE(0, evWait.Open(sName.c_str(), 1, SYNCHRONIZE, FALSE));
    EXPECT_EQ(0, evModify.Open(sName.c_str(), 1, EVENT_MODIFY_STATE, FALSE));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    EXPECT_EQ(nullptr, evModify.hObject);
}

TEST(EventAccessList, HandleIsInheritable)
{
    std::wstring sName = UniqueName(L"Inherit");
    Event ev;
    ASSERT_NE(0, ev.CreateNewForUser(sName.c_str(), 1, L"IU", SYNCHRONIZE, 1, 0));
    DWORD dwFlags = 0;
    ASSERT_TRUE(GetHandleInformation(ev.hObject, &dwFlags));
    EXPECT_NE(0u, dwFlags & HANDLE_FLAG_INHERIT);
}

TEST(EventCreation, SecondCreationFailsAndKeepsNoHandle)
{
    std::wstring sName = UniqueName(L"Twice");
    Event evFirst;
    ASSERT_NE(0, evFirst.CreateNewForUser(sName.c_str(), 1, L"IU", SYNCHRONIZE, 1, 0));
    DWORD dwHandles = 0, dwHandlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &dwHandles);

    Event evForUser, evNew;
    // The existing event's list does not grant full access, so the system may refuse the
    // open outright instead of opening it.
    EXPECT_EQ(0, evForUser.CreateNewForUser(sName.c_str(), 1, L"IU", SYNCHRONIZE, 1, 0));
    DWORD dwError = GetLastError();
    EXPECT_TRUE(dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_ACCESS_DENIED) << dwError;
    EXPECT_EQ(nullptr, evForUser.hObject);
    EXPECT_EQ(0, evNew.CreateNew(sName.c_str(), 1, 1, 0, nullptr));
    dwError = GetLastError();
    EXPECT_TRUE(dwError == ERROR_ALREADY_EXISTS || dwError == ERROR_ACCESS_DENIED) << dwError;
    EXPECT_EQ(nullptr, evNew.hObject);
    GetProcessHandleCount(GetCurrentProcess(), &dwHandlesAfter);
    EXPECT_EQ(dwHandles, dwHandlesAfter);

    // With the first handle closed the name is free again: no other handle kept it alive.
    evFirst.Close();
    Event evAgain;
    EXPECT_NE(0, evAgain.CreateNew(sName.c_str(), 1, 1, 0, nullptr));
    EXPECT_NE(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
}

TEST(EventCreation, CreateOrOpenOpensTheExistingEvent)
{
    std::wstring sName = UniqueName(L"Open");
    Event evFirst, evSecond;
    ASSERT_NE(0, evFirst.CreateOrOpen(sName.c_str(), 0, 0, 0, nullptr));
    ASSERT_NE(0, evSecond.CreateOrOpen(sName.c_str(), 0, 1, 1, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ALREADY_EXISTS), GetLastError());
    // The second call's flags do not apply: it is the first, auto-reset and clear, event.
    EXPECT_EQ(0, evSecond.IsSet());
    evFirst.Set();
    EXPECT_NE(0, evSecond.IsSet());
    EXPECT_EQ(0, evFirst.IsSet());
    // The name lives in the local namespace only.
    Event evGlobal;
    EXPECT_EQ(0, evGlobal.Open(sName.c_str(), 1, SYNCHRONIZE, FALSE));
    EXPECT_EQ(nullptr, evGlobal.hObject);
}

TEST(EventCreation, UnsafeOrUnknownTrusteeCreatesNothing)
{
    struct Case { const wchar_t* pszTrustee; DWORD dwError; };
    const Case cases[] = {
        { L"IU)(A;;GA;;;WD", ERROR_INVALID_PARAMETER },
        { L"IU;", ERROR_INVALID_PARAMETER },
        { L"", ERROR_INVALID_PARAMETER },
        { nullptr, ERROR_INVALID_PARAMETER },
        { L"QQ", 0 },  // no such alias: the descriptor does not convert
    };
    for (const Case& c : cases) {
        std::wstring sName = UniqueName(L"Trustee");
        Event ev;
        SetLastError(0);
        EXPECT_EQ(0, ev.CreateNewForUser(sName.c_str(), 1, c.pszTrustee, SYNCHRONIZE, 1, 0));
        if (c.dwError) {
            EXPECT_EQ(c.dwError, GetLastError());
        }
        EXPECT_EQ(nullptr, ev.hObject);
        Event evProbe;
        EXPECT_EQ(0, evProbe.Open(sName.c_str(), 1, SYNCHRONIZE, FALSE)) << "an event was created";
    }
}

TEST(EventNames, PrepareNameTable)
{
    struct Case { const wchar_t* pszName; int bGlobal; int nOut; int bOk; const wchar_t* pszExpected; };
    const Case cases[] = {
        { L"KelvaneEventQuit", 1, 260, 1, L"Global\\KelvaneEventQuit" },
        { L"KelvaneEventIdle-3", 0, 260, 1, L"Local\\KelvaneEventIdle-3" },
        { nullptr, 1, 260, 1, L"" },
        { L"", 1, 260, 1, L"Global\\" },
        { L"abcdef", 0, 13, 1, L"Local\\abcdef" },
        { L"abcdefg", 0, 13, 0, L"Local\\abcdef" },
    };
    for (const Case& c : cases) {
        wchar_t sz[260];
        wmemset(sz, L'#', 260);
        EXPECT_EQ(c.bOk, Synch::PrepareName(sz, c.nOut, c.pszName, c.bGlobal));
        EXPECT_STREQ(c.pszExpected, sz);
    }
    // A name that does not fit opens nothing rather than a truncated name.
    std::wstring sLong(300, L'x');
    Event ev;
    EXPECT_EQ(0, ev.CreateOrOpen(sLong.c_str(), 1, 1, 0, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE), GetLastError());
}

TEST(EventNames, UnnamedEventAndMissingName)
{
    Event evUnnamed;
    ASSERT_NE(0, evUnnamed.CreateNew(nullptr, 1, 0, 1, nullptr));
    EXPECT_NE(0, evUnnamed.IsReady());
    EXPECT_NE(0, evUnnamed.Wait(0));
    EXPECT_EQ(0, evUnnamed.Wait(10));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), evUnnamed.GetLastWaitResult());
    evUnnamed.Pulse();
    EXPECT_EQ(0, evUnnamed.MsgWait(0, QS_ALLINPUT));

    Event evMissing;
    EXPECT_EQ(0, evMissing.Open(UniqueName(L"Missing").c_str(), 1, SYNCHRONIZE, FALSE));
    EXPECT_EQ(0, evMissing.IsReady());
    evMissing.Set();
    evMissing.Clear();
    evMissing.Pulse();
}

} // namespace

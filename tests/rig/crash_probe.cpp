// Deliberately crashing tests; the rig checks that they fail the run with the crash exit code.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

void Crash()
{
    volatile int* p = nullptr;
    *p = 1;
}

DWORD WINAPI CrashThread(void*)
{
    Crash();
    return 0;
}

} // namespace

TEST(CrashProbe, main)
{
    Crash();
}

TEST(CrashProbe, thread)
{
    HANDLE h = CreateThread(nullptr, 0, CrashThread, nullptr, 0, nullptr);
    ASSERT_TRUE(h != nullptr);
    WaitForSingleObject(h, 10000);
    CloseHandle(h);
}

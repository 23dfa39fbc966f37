// main of every test program: a crash must fail the run, never pass as exit code 0.
#include "tests/common/TestMain.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <stdio.h>
#include <exception>

namespace {

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* pInfo)
{
    const EXCEPTION_RECORD* pRec = pInfo ? pInfo->ExceptionRecord : nullptr;
    fprintf(stderr, "test program: unhandled exception 0x%08lX at %p\n",
            pRec ? static_cast<unsigned long>(pRec->ExceptionCode) : 0UL, pRec ? pRec->ExceptionAddress : nullptr);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kTestCrashExitCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnTerminate()
{
    fprintf(stderr, "test program: std::terminate\n");
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kTestCrashExitCode);
}

// Wine sets its display driver up once per process, on the first device context opened, and
// the thread doing it may need the loader lock. The common controls open a device context
// while they load, with that lock held: if another thread has begun the set-up meanwhile,
// each waits for the other for good. Opening one here, while the program has a single
// thread, gets the set-up done before any test starts threads or loads libraries.
void OpenDisplayOnce()
{
    HDC hdc = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (hdc)
        DeleteDC(hdc);
}

} // namespace

int main(int argc, char** argv)
{
    OpenDisplayOnce();
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(CrashFilter);
    std::set_terminate(OnTerminate);
    testing::InitGoogleTest(&argc, argv);
    int nResult = RUN_ALL_TESTS();
    fflush(stdout);
    fflush(stderr);
    return nResult;
}

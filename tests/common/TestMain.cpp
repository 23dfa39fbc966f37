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

// Wine sets its display driver up on the first device context a process opens, once, under
// a lock that a library being loaded on another thread (the common controls open one in
// their start-up) can be left waiting on for good. Opening one here, while the program
// has a single thread, gets that done before any test starts threads or loads libraries.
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

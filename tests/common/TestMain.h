// Shared constants of the test programs' main.
#pragma once

// Exit code of a test program that crashed (an unhandled exception or std::terminate).
const unsigned kTestCrashExitCode = 86;

// The rule behind MyOpts::CanDoShutdownAction, on given power capabilities.
#pragma once
#include <windows.h>

// Shut down always; sleep with any of S1, S2, S3; hibernate with a hibernation file;
// nothing else. Null capabilities allow shut down only.
int CanTakeShutdownAction(int nAction, const SYSTEM_POWER_CAPABILITIES* pCaps);

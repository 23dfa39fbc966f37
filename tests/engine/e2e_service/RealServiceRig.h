// What the tests of the real service in the test prefix share: its state and process, the
// services' trace, the settings, controls, the monitor window and input on the desktop.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

class MyOpts;

// Waits up to 10 s for the service to be running (or not).
bool WaitForRunning(bool bRunning);
// The service's process id; 0 when it does not run.
DWORD ServicePid();
// StartServiceW; true when the service manager took it.
bool StartServiceAgain();
// Sends a user-defined control (128, 129); true when it was delivered.
bool SendControl(DWORD dwControl);

// The services' trace (processes started, events reported) after a mark of ServicesLog.
std::string TraceSince(long long nMark);
bool WaitForTrace(long long nMark, const std::string& needle, DWORD dwMs);
// How many processes with needle in their command line were started after the mark (one
// "CreateProcessInternalW" line of the trace each).
int CountProcessStarts(long long nMark, const std::string& needle);

// The policy settings: Enable, Timeout 1, MessageTimeout 1, no full-screen warning, no
// processor or power monitoring, "ApplyTo" the users (everyone when empty), "Exclude" the
// excluded names; adjust (when given) changes the set before it is written.
bool WriteOneMinuteSettings(const std::vector<std::wstring>& users, const std::vector<std::wstring>& excluded = {},
                            const std::function<void(MyOpts&)>& adjust = nullptr);
// The same with other "Timeout" and "MessageTimeout" minutes.
bool WriteSettings(const std::vector<std::wstring>& users, long nTimeout, long nMessageTimeout);
// Empties the product key: its values (the preferences among them) and its subkeys.
void RemoveSettings();

// The monitor window on this desktop, waited for up to dwMs; null when none came.
HWND WaitForMonitorWindow(DWORD dwMs);
// Waits up to dwMs until no monitor window is left on this desktop.
bool WaitForNoMonitorWindow(DWORD dwMs);
// Puts the pointer into the screen's far corner, where no test opens a window (Wine reports
// mouse input when a window opens under the pointer).
void ParkPointer();
// A small mouse movement through SendInput, which the monitor of this desktop reports.
void MoveMouse();
// A press and release of Shift through SendInput.
void PressKey();

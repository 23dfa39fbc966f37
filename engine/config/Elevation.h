// Rights check of the configuration utility: whether it may run here, or must restart
// itself (elevated where it can), and the command line of that restart.
#pragma once
#include <windows.h>

// The private switch that leads the command line of a copy started by the rights check.
// It is never handed on: the marked copy strips it before anything reads the line.
extern const wchar_t kRelaunchMarker[];  // "/kv-relaunched"

// What the process knows about itself when the rights check runs.
struct ElevationFacts {
    int bCanWriteSettings = 0;  // the rights probe (IsPowerUser)
    int nElevationType = 1;     // TOKEN_ELEVATION_TYPE; 1 (default) when unreadable
    int bUserIsAdmin = 0;       // IsUserAnAdmin
    int bElevated = 0;          // IsElevated
    int bRelaunched = 0;        // the command line carried kRelaunchMarker
};

enum class ElevationStep {
    RunHere,          // the rights are there: open the dialog in this process
    Relaunch,         // start the marked copy, no question
    AskThenRelaunch,  // ask "Restart as Administrator?"; only Yes starts the marked copy
    ReportNoRights,   // the marked copy still lacks the rights: say so, result 2
};

struct ElevationPlan {
    ElevationStep step = ElevationStep::RunHere;
    const wchar_t* pszVerb = nullptr;  // for the relaunch: L"runas" or null (default action)
};

ElevationPlan DecideElevation(const ElevationFacts& facts);

// Parameters of the marked copy: the marker, one blank, then pszCmdLine exactly as given
// (the marker alone for an empty line). Returns 0 when it does not fit into nBuf characters.
int BuildRelaunchParams(const wchar_t* pszCmdLine, wchar_t* pszBuf, size_t nBuf);

// When pszCmdLine begins with the marker (followed by the end or a blank), returns the line
// after the marker and its one blank and sets *pbMarked; else returns pszCmdLine unchanged.
const wchar_t* StripRelaunchMarker(const wchar_t* pszCmdLine, int* pbMarked);

// The process token's elevation type; TokenElevationTypeDefault (1) when it cannot be read
// (also before Windows Vista).
int GetElevationType();
// The token's elevation flag on Windows Vista and later, IsUserAnAdmin before.
int IsElevated();
// IsUserAnAdmin of the shell, resolved at the first call; 0 when the shell lacks it.
int IsUserAdmin();

// ShellExecuteExW of pszFile with pszVerb (null: the default action) and pszParams, shown
// normally, owned by hOwner. With phProcess the process handle is returned (the caller
// closes it). Returns nonzero when it started; else 0 with the error in *pdwError (and the
// last error).
int MyShellExec(HWND hOwner, const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams,
                const wchar_t* pszFolder, HANDLE* phProcess, DWORD* pdwError);

// Entry of the configuration utility: the rights check with its one relaunch, then the
// settings dialog in this process. The OS behind it is a ConfigEntryOps, so that tests put
// a recording fake in its place.
#pragma once
#include <windows.h>

class ConfigEntryOps {
public:
    virtual ~ConfigEntryOps() = default;

    virtual int CanWriteSettings() = 0;  // IsPowerUser
    virtual int GetElevationType() = 0;
    virtual int IsUserAnAdmin() = 0;
    virtual int IsElevated() = 0;
    // "Restart as Administrator?" without owner; returns the button (IDYES, IDNO...).
    virtual int AskRestartAsAdmin() = 0;
    // The restarted copy still cannot write the settings: tells the user so.
    virtual void ReportStillNoRights() = 0;
    // Full path of the utility's executable beside the engine library; 0 when unknown.
    virtual int GetUtilityPath(wchar_t* pszPath, int nPathChars) = 0;
    // Starts the utility with pszVerb (null: default action) and pszParams; nonzero when it
    // started.
    virtual int Relaunch(const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams) = 0;
    // The rights are there: hand over to an open copy or run the dialog; returns the result.
    virtual int RunHere(const wchar_t* pszCmdLine) = 0;
};

// Runs the utility's entry on pszCmdLine: 0 when the dialog ran, an open copy was
// activated or the elevated copy started; 2 when the restart was declined, could not be
// started, or the restarted copy still lacks the rights. The relaunch marker is stripped
// before anything else sees the line.
int RunConfigEntry(const wchar_t* pszCmdLine, ConfigEntryOps& ops);

// The executable's name beside the engine library: "Kelvane64.EXE" or "Kelvane32.EXE".
const wchar_t* ConfigUtilityFileName();

// The operations of the real system. RunHere initialises the common controls and COM,
// sets the application user model id, hands over to an open copy (ActivatePrevDlg with
// nInstance) and otherwise calls pfnRunDialog; then COM is uninitialised.
class SystemConfigEntryOps : public ConfigEntryOps {
public:
    typedef int (*RunDialogFn)(const wchar_t* pszCmdLine);
    SystemConfigEntryOps(RunDialogFn pfnRun, WORD nInstance) : pfnRunDialog(pfnRun), nDlgInstance(nInstance) {}

    int CanWriteSettings() override;
    int GetElevationType() override;
    int IsUserAnAdmin() override;
    int IsElevated() override;
    int AskRestartAsAdmin() override;
    void ReportStillNoRights() override;
    int GetUtilityPath(wchar_t* pszPath, int nPathChars) override;
    int Relaunch(const wchar_t* pszVerb, const wchar_t* pszFile, const wchar_t* pszParams) override;
    int RunHere(const wchar_t* pszCmdLine) override;

private:
    RunDialogFn pfnRunDialog;
    WORD nDlgInstance;
};

// The application user model id of the utility's process ("Tessaro.Kelvane").
extern const wchar_t kConfigAppUserModelId[];

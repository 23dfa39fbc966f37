// The decision of DoWinMain: which role a command line selects, and the exit code.
#pragma once

enum class KVRole {
    Nothing,       // "/CHECK4UPDATES", "/user-load", "/user-unload", a switch without value, anything else
    Monitor,       // "/monitor:<session>"
    Warning,       // "/msg:<session>"
    UninstallMsi,  // "/uninstall-msi"
    Load,          // "/load"
    LoadSilent,    // "/load-silent"
    Unload,        // "/unload"
    UnloadSilent,  // "/unload-silent"
    Service,       // "/service"
};

struct KVCommand {
    KVRole role = KVRole::Nothing;
    long nSessionId = 0;
    // "/monitor" and "/msg": the rest of the line after the session id, null when none.
    const wchar_t* pszRest = nullptr;
};

// Size, terminator included, of the buffer a switch value is copied into.
const int kSwitchValueChars = 260;

KVCommand ParseDoWinMainLine(const wchar_t* pszCmdLine);

// Exit code of the process for a role, given what the role's routine returned: the
// monitor's own result, 1/0 for the control delivery of "/uninstall-msi", and 0/1 for
// success/failure of the installer roles.
int ExitCodeFor(KVRole role, int nRoleResult);

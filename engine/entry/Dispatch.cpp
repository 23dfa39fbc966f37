// Command-line dispatch of DoWinMain.
#include "engine/entry/Dispatch.h"
#include "foundation/CmdLine.h"
#include <wchar.h>

namespace {

int LineIs(const wchar_t* pszLine, const wchar_t* pszSwitch)
{
    return _wcsicmp(pszLine, pszSwitch) == 0;
}

// Reads the session id of a "/monitor" or "/msg" switch; false without ":" or "=".
bool TakeSessionId(const wchar_t* pszLine, long* pnSessionId, const wchar_t** ppszRest)
{
    wchar_t szValue[kSwitchValueChars];
    if (!GetCmdLineSwitchData(pszLine, szValue, kSwitchValueChars, ppszRest))
        return false;
    *pnSessionId = CmdLineValueToLong(szValue);
    return true;
}

} // namespace

KVCommand ParseDoWinMainLine(const wchar_t* pszCmdLine)
{
    KVCommand cmd;
    const wchar_t* pszLine = pszCmdLine ? pszCmdLine : L"";
    if (LineIs(pszLine, L"/CHECK4UPDATES"))
        return cmd;
    if (IsCmdLineSwitchPrefix(pszLine, L"/monitor")) {
        if (TakeSessionId(pszLine, &cmd.nSessionId, &cmd.pszRest))
            cmd.role = KVRole::Monitor;
        return cmd;
    }
    if (IsCmdLineSwitchPrefix(pszLine, L"/msg")) {
        if (TakeSessionId(pszLine, &cmd.nSessionId, &cmd.pszRest))
            cmd.role = KVRole::Warning;
        return cmd;
    }
    static const struct {
        const wchar_t* pszSwitch;
        KVRole role;
    } kWholeLine[] = {
        {L"/uninstall-msi", KVRole::UninstallMsi}, {L"/load", KVRole::Load},
        {L"/load-silent", KVRole::LoadSilent},     {L"/unload", KVRole::Unload},
        {L"/unload-silent", KVRole::UnloadSilent}, {L"/service", KVRole::Service},
    };
    for (const auto& entry : kWholeLine) {
        if (LineIs(pszLine, entry.pszSwitch)) {
            cmd.role = entry.role;
            break;
        }
    }
    return cmd;
}

int ExitCodeFor(KVRole role, int nRoleResult)
{
    switch (role) {
    case KVRole::Monitor:
        return nRoleResult;
    case KVRole::UninstallMsi:
        return nRoleResult ? 1 : 0;
    case KVRole::Load:
    case KVRole::LoadSilent:
    case KVRole::Unload:
    case KVRole::UnloadSilent:
        return nRoleResult ? 0 : 1;
    default:
        return 0;
    }
}

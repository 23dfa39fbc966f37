// Prints the option set's table of stored settings for the checks of the Group Policy
// templates and the help: first "key" and the machine policy key below HKLM, then one line
// per setting: name, kind (flag, number, choice, text, list), minimum, maximum, default.
#include "engine/settings/MyOpts.h"
#include "engine/settings/Policy.h"
#include <stdio.h>
#include <wchar.h>

int wmain()
{
    static const char* const kinds[] = {"flag", "number", "choice", "text", "list"};
    const wchar_t* pszKey = Policy::pszMachinePolicyKey;
    if (_wcsnicmp(pszKey, L"HKLM\\", 5) == 0)
        pszKey += 5;
    printf("key\t%ls\n", pszKey);
    for (const SettingInfo* p = MyOpts::aSettings; p->pszName; ++p)
        printf("setting\t%ls\t%s\t%d\t%d\t%d\n", p->pszName, kinds[p->kind], p->nMin, p->nMax, p->nDefault);
    return 0;
}

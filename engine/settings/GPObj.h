// GPObj: the option set's entries inside a Group Policy Object, through the system's
// Group Policy Object COM interface, with the "**del." and "**delvals." markers.
#pragma once
#include "engine/settings/Policy.h"
#include "foundation/RegKey.h"
#include <windows.h>
#include <string>

struct IGroupPolicyObject;
class StrList;

class GPObj {
public:
    // 1 selects the machine section, anything else the user section.
    enum Scope { ScopeUser = 0, ScopeMachine = 1 };

    static const wchar_t* const pszPolicySubKey;  // "SOFTWARE\Policies\Tessaro\Kelvane"

    HRESULT hrLast = 0;
    IGroupPolicyObject* pGPO = nullptr;  // owned reference
    RegKey keySection;
    // The policy subkey, with the storage rules of Policy; not open when the GPO has none.
    Policy policy;

    GPObj() = default;
    virtual ~GPObj();
    GPObj(const GPObj&) = delete;
    GPObj& operator=(const GPObj&) = delete;

    // Opens the directory-service GPO at pszPath and its section's registry, and the policy
    // subkey (created when bCreate). 1 on success, else 0 with hrLast set and nothing held.
    // The calling thread must have initialised COM.
    int Open(const wchar_t* pszPath, int nScope, int bCreate);
    // Writes the GPO back; 1 when the system reports success (hrLast has its result).
    int Save(int nScope);
    // Releases the GPO and closes both keys.
    void Release();
    int HasPolicyKey() const { return policy.key.IsOpen(); }

    // The GPO's name (for a domain GPO its GUID in braces) and display name; empty and 0
    // when there is no GPO or the name does not fit.
    int GetName(wchar_t* pszBuf, int nChars);
    int GetDisplayName(wchar_t* pszBuf, int nChars);

    // As Policy::GetInt, falling back on the value's "**del." marker; -1 when neither exists.
    int GetInt(const wchar_t* pszName);
    // Nonzero when the number itself is there, not only its "**del." marker.
    int HasInt(const wchar_t* pszName);
    // Configured: removes the marker and writes the value; not configured: removes the value
    // and writes the marker carrying the number.
    int SetInt(int n, const wchar_t* pszName, int bConfigured);
    // The value or its marker; a text that does not fit leaves the buffer empty. Nonzero
    // when the result is not empty.
    int GetStr(wchar_t* pszBuf, int nChars, const wchar_t* pszName);
    int SetStr(const wchar_t* pszText, const wchar_t* pszName, int bConfigured);
    // The numbered entries, or else the "|"-separated pieces of "**delvals."; 0 (list empty)
    // when the list subkey is missing.
    int GetStrList(StrList& list, const wchar_t* pszListName);
    // Configured: an empty "**delvals." and the numbered entries; not configured: the
    // entries joined by "|" in "**delvals." alone.
    int SetStrList(const StrList& list, const wchar_t* pszListName, int bConfigured);

    // "**del." followed by the name, bounded to the registry's value names.
    static void MakeDelName(const wchar_t* pszName, wchar_t* pszOut, int nChars);

private:
    const wchar_t* NameToWrite(const wchar_t* pszName, int bConfigured, std::wstring& strDel);
};

// Policy: reads and writes settings as values of one registry key by the storage rules of
// the option set (numbers kept as text where text is stored, lists as numbered subkeys).
#pragma once
#include "foundation/RegKey.h"

class StrList;

class Policy {
public:
    // Which policy key an operation opens when the object holds no key yet.
    enum Scope { ScopeUser = 0, ScopeMachine = 1 };

    static const wchar_t* const pszMachinePolicyKey;
    static const wchar_t* const pszUserPolicyKey;

    // The key worked on; owned. Callers may open any key into it first.
    RegKey key;

    Policy() = default;
    virtual ~Policy() = default;
    Policy(const Policy&) = delete;
    Policy& operator=(const Policy&) = delete;

    static const wchar_t* GetScopeKey(int nScope);

    // The value as a number, or -1 when it is absent or of type REG_NONE. A REG_DWORD or
    // REG_BINARY gives its first 4 bytes; any other type is read as decimal text (up to
    // 128 bytes; longer data gives 0).
    int GetInt(const wchar_t* pszName, int nScope);
    // Writes n unless the stored value already reads as n: as decimal REG_SZ text when the
    // value exists as text or as a type numbered above REG_DWORD, else as a REG_DWORD.
    int SetInt(int n, const wchar_t* pszName, int nScope);
    // Empties the list, then appends the entries "1", "2", ... of the list subkey up to the
    // first one that is missing, empty, unreadable or longer than 255 characters. A missing
    // subkey leaves the list empty. Returns 1.
    int GetStrList(StrList& list, const wchar_t* pszListName, int nScope);
    // Creates the list subkey, empties it and writes the entries as "1", "2", ...; 0 when
    // the subkey cannot be created or an entry cannot be written (later entries are then
    // missing).
    int SetStrList(const StrList& list, const wchar_t* pszListName, int nScope);
    // Writes the entries into an open list subkey as "1", "2", ...; 0 when one cannot be
    // written (later entries are then missing).
    static int PutNumberedEntries(RegKey& sub, const StrList& list);
    // Nonzero when the key has a subkey of that name.
    int HasSubKey(const wchar_t* pszName, int nScope);

private:
    int EnsureKey(int nScope, int bWrite);
};

// The leading signed decimal number of a text: blanks skipped, an optional sign, digits up
// to the first other character; 0 without digits. Saturates at the int range.
int ParseLeadingInt(const wchar_t* psz);

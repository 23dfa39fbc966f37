// MyOpts: the option set, every setting that governs monitoring with its registry value
// name and default, loaded and stored through BoolOpts.
#pragma once
#include "engine/settings/BoolOpts.h"
#include "foundation/StrList.h"
#include "foundation/XmlTree.h"

class GPObj;

// How one setting is stored: a DWORD that is 0 or 1, a DWORD in a range, a DWORD that is
// one of the codes nMin to nMax, a REG_SZ text of at most nMax characters, or a subkey of
// numbered REG_SZ entries.
enum SettingKind { SettingFlag, SettingNumber, SettingChoice, SettingText, SettingList };

// One stored setting of the option set, with the range that every writer keeps to: the
// utility and Import refuse numbers outside it, and the service clamps what it reads.
struct SettingInfo {
    const wchar_t* pszName;
    SettingKind kind;
    int nMin;
    int nMax;      // texts: characters without the terminator
    int nDefault;  // numbers only
};

// Where a number stands against its setting's range.
enum RangeVerdict { RangeInside, RangeBelow, RangeAbove };

// One setting that ClampToRanges moved into its range: what the set held, what it now holds.
struct ClampedSetting {
    const wchar_t* pszName;
    int nHeld;
    int nUsed;
};

class MyOpts : public BoolOpts {
public:
    static const wchar_t* const pszNotConfigured;
    static const wchar_t* const pszEnable;
    static const wchar_t* const pszIdleTimeout;
    static const wchar_t* const pszMsgTimeout;
    static const wchar_t* const pszMsgText;
    static const wchar_t* const pszMsgTextLocked;
    static const wchar_t* const pszFullScreen;
    static const wchar_t* const pszMonitorKB;
    static const wchar_t* const pszMonitorMouse;
    static const wchar_t* const pszMonitorCPU;
    static const wchar_t* const pszPercentCPU;
    static const wchar_t* const pszInclude;
    static const wchar_t* const pszExclude;
    static const wchar_t* const pszShutdown;
    static const wchar_t* const pszShutdownTimeout;
    static const wchar_t* const pszShutdownAction;

    enum { nTextChars = 512, nPathChars = 260 };
    enum { nMaxMinutes = 9999, nMaxPercent = 100 };
    enum ShutdownAction { ActionSleep = 1, ActionHibernate = 2, ActionShutdown = 3 };

    // Working state: never stored as settings, never copied by CopyFrom, never compared.
    int bTemp = 0;         // loads and stores go through the "Temp" subkey
    int bReducedLoad = 0;  // loads leave szMsgTextLocked and both lists at their defaults
    wchar_t szGPOPath[nPathChars] = {};
    wchar_t szGPOName[nPathChars] = {};
    HRESULT hrGPO = 0;
    int bPolicy = 0;       // the last load took the settings from the machine policy key
    // When set, a store into a GPO writes only what differs from this set (the GPO's
    // settings as loaded): the state as "Enable", and each changed value or list. Null
    // writes every setting. Not owned.
    const MyOpts* pStoreBase = nullptr;

    // Settings; valid after Reset or a load.
    int nConfigured = 0;   // Group Policy Object state: 0 not configured, 1 enabled, 2 disabled
    int bEnable = 0;
    int nIdleTimeout = 0;  // minutes
    int nMsgTimeout = 0;   // minutes
    int bFullScreen = 0;
    int bMonitorKB = 0;
    int bMonitorMouse = 0;
    int bMonitorCPU = 0;
    int nPercentCPU = 0;
    wchar_t szMsgText[nTextChars] = {};        // may hold %d once, for nMsgTimeout
    wchar_t szMsgTextLocked[nTextChars] = {};
    StrList listInclude;
    StrList listExclude;
    int bShutdown = 0;
    int nShutdownTimeout = 0;  // minutes
    int nShutdownAction = 0;   // ShutdownAction

    // Every setting that WritePolicy stores, in its order; ends with a null name. The Group
    // Policy templates and the help describe exactly these.
    static const SettingInfo aSettings[];
    // The entry of a value name (case-insensitive), or null.
    static const SettingInfo* FindSetting(const wchar_t* pszName);

    // The verdict of n for a SettingNumber or SettingChoice entry; any other kind is inside.
    static RangeVerdict CheckRange(const SettingInfo* pInfo, int n);
    // The member of a SettingNumber or SettingChoice entry's value name, or null.
    int* NumberMember(const wchar_t* pszName);
    // Moves every number and choice into its range (below it: the minimum; above: the
    // maximum; a choice outside: its default). Records up to nMax moves in pOut, in table
    // order, and returns how many settings moved (also those beyond nMax).
    int ClampToRanges(ClampedSetting* pOut, int nMax);

    // Leaves the settings unset: call Reset or a load before reading them.
    MyOpts();

    // Defaults of every setting; the lists get the built-in groups' names of this system.
    void Reset() override;
    // Copies the flag word and every setting of another MyOpts (only the flag word of any
    // other loader); the working state stays.
    void CopyFrom(const CSOptsLoader* pOther) override;
    // Copies szGPOPath, szGPOName and bPolicy only.
    void CopyGPOFrom(const MyOpts* pOther);
    // 1 when the flag word or a setting differs; texts compare exactly, the lists as
    // multisets (order does not matter, case and duplicates do).
    int IsDifferent(const CSOptsLoader* pOther) const override;

    // Nonzero when this computer can take the power action.
    static int CanDoShutdownAction(int nAction);
    // "Sleep", "Hibernate", "Shutdown", or the empty string for any other code.
    static const wchar_t* GetShutdownActionText(int nAction);

    // A full load and every store take the SettingsLock, so that a load never reads a set
    // half written. A full load that cannot have the lock reads until two reads in a row
    // agree (at most kStableReads reads); the reduced load reads no lists and takes no lock.
    enum { kStableReads = 5 };
    int DoLoad(RegKey& key) override;
    int DoStore(RegKey& key) override;
    int OnLoad(RegKey& key) override;
    int OnStore(RegKey& key) override;
    // Without the product key the machine policy key still applies (or the GPO is read);
    // 1 when one of them was read, else 0 with the open's last error and the defaults.
    int OnLoadWithoutRootKey() override;

    // From the "Temp" subkey (bTemp), else from the machine policy key when it holds
    // "Enable", else from the product key. 1 when a key was read; 0 leaves the set as it is.
    int ReadPolicy();
    // To the "Temp" subkey (bTemp) or the product key; 1 when every value and list was
    // written. After a failed write the others are still written; the result is 0 with the
    // last error of the first failure.
    int WritePolicy();

    // Group Policy Object storage, used when szGPOPath is set and bTemp is clear. ReadGPO
    // shows every value that the GPO holds (itself or as its marker) in every state; the
    // others are the defaults (Enabled) or the GPO cache file's. A failed open or save
    // leaves its result in hrGPO; WriteGPO then returns 0 and the GPO cache file keeps its
    // previous content. WriteGPO with nothing to write opens nothing and returns 1.
    int ReadGPO();
    int WriteGPO();

    // The settings as a file of the export format, through the "Temp" subkey; nonzero on
    // success. Neither shows a message. A failed Import leaves the set unchanged. A file
    // whose SettingNumber value is not a whole number inside its range is refused with
    // ERROR_INVALID_DATA (a choice outside its codes is still corrected on load). pRefused,
    // when given, then receives the value's name and its text; a file that could not be read
    // as written leaves its fault in pRefused->parse instead.
    struct RefusedValue {
        const SettingInfo* pInfo = nullptr;
        wchar_t szHeld[64] = {};
        XmlParseError parse;
    };
    int Export(HWND hOwner, const wchar_t* pszPath);
    int Import(HWND hOwner, const wchar_t* pszPath, RefusedValue* pRefused = nullptr);

    // Path of the GPO's cache file in szGPOStoragePath (shared by all callers, user-interface
    // thread only); with bCreate the folders are created. Empty when the data folder cannot
    // be had, a folder on the way is not safe (or missing without bCreate), or the GPO's
    // name is no plain file name.
    static wchar_t szGPOStoragePath[nPathChars];
    static const wchar_t* GetGPOStoragePath(GPObj* pGPO, int bCreate);
};

// Looks up the name of a built-in group; the signature of GetDisplayNameForWellKnownSid.
typedef int (*PFN_WELL_KNOWN_NAME)(WELL_KNOWN_SID_TYPE type, wchar_t* pszName, int nChars);

// The default "ApplyTo" and "Exclude" lists: the names of Users, Guests and Remote
// Desktop Users, and of Administrators; a group whose name cannot be had is left out.
void FillDefaultGroups(StrList& listInclude, StrList& listExclude, PFN_WELL_KNOWN_NAME pfnGetName);

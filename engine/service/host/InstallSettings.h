// Settings given to the installer as public properties (ENABLE, TIMEOUT, ...): checked
// against the option set's table of settings, then written to the product key.
#pragma once
#include <windows.h>

// One public property and the setting it writes.
struct InstallProperty {
    const wchar_t* pszProperty;
    const wchar_t* pszSetting;
};
// The properties, in the option set's order; ends with a null property.
extern const InstallProperty kInstallProperties[];

// Nonzero when pszValue is a value of the setting by its entry in MyOpts::aSettings: a flag
// "0" or "1", a number of decimal digits within the entry's range, a text of at most its
// length, a list of entries separated by ";" (each not empty, at most its length). Else 0
// with the reason in pszWhy (nWhy characters), which names the property and the range.
int CheckInstallSetting(const InstallProperty& property, const wchar_t* pszValue, wchar_t* pszWhy, int nWhy);

// The given settings as one text for the writing step: "Setting", 0x1F, value, 0x1E for
// each property that has a value (pfnGet gives it, empty when not given). Nonzero when every
// given value passed CheckInstallSetting; else 0, pszWhy tells the first failure, and
// nothing is to be written.
typedef int (*PFN_GET_PROPERTY)(void* pContext, const wchar_t* pszProperty, wchar_t* pszValue, int nValue);
int CollectInstallSettings(PFN_GET_PROPERTY pfnGet, void* pContext, wchar_t* pszData, int nData, wchar_t* pszWhy,
                           int nWhy);

// Writes the settings of such a text into the product key, after checking all of them again
// (nothing is written when one fails); lists are rewritten whole, other values only when
// they change. Then tells a running service to reload. Nonzero when all were written.
int WriteInstallSettings(const wchar_t* pszData, wchar_t* pszWhy, int nWhy);

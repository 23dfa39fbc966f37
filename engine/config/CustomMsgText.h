// The rules of the warning-text editor: what it starts with, and what it stores.
#pragma once
#include <windows.h>

enum { kCustomMsgChars = 512 };  // the editor's text and the option, terminator included

// The editor's starting text: pszOption when not empty, else pszDefault (null counts as
// empty); cut to kCustomMsgChars - 1 characters.
void GetCustomMsgStart(const wchar_t* pszOption, const wchar_t* pszDefault, wchar_t* pszOut);

// What OK stores into the option: pszEdited without leading and trailing tabs, line feeds,
// carriage returns and spaces; empty when that equals pszDefault exactly (case-sensitive),
// since an empty option means the default applies. Cut to kCustomMsgChars - 1 characters.
void GetCustomMsgToStore(const wchar_t* pszEdited, const wchar_t* pszDefault, wchar_t* pszOut);

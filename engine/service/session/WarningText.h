// The log-off warning: which route shows it and the text, a template with "%d" and "%%".
#pragma once
#include <windows.h>
#include "engine/res/WarningRes.h"

// Characters, terminator included, of a warning text as shown.
const int kWarningTextChars = 512;

// Writes pszTemplate to pszOut with every "%d" replaced by nMinutes in decimal and every
// "%%" by "%"; every other character, other percent sequences included, is copied as
// written. The result is cut to nOutChars - 1 characters (a number is never cut in two)
// and always terminated. Returns the length written.
int FormatWarningText(const wchar_t* pszTemplate, long nMinutes, wchar_t* pszOut, int nOutChars);

// How a due warning reaches the user: the full-screen route through "/msg" for an
// unlocked session with "FullScreen" on, else the service's own terminal-services message.
int WarnThroughWarningProcess(int bLocked, int bFullScreen);

// The template of the warning: the configured text of the session's state, or null when
// it is empty; *pnStringId then names the engine string to use instead.
const wchar_t* PickWarningTemplate(int bLocked, const wchar_t* pszMessageText, const wchar_t* pszMessageTextIfLocked,
                                   int* pnStringId);

// Event: a named or unnamed Win32 event, created with or without an explicit access list.
#pragma once
#include "foundation/Synch.h"

class Event : public Synch {
public:
    Event() : Synch(1) {}

    // OpenEventW.
    HANDLE Win32_Open(DWORD dwDesiredAccess, BOOL bInherit, const wchar_t* pszFullName) override;

    // Creates the event or opens the existing one (the last error then reads
    // ERROR_ALREADY_EXISTS). Null name: an unnamed event. Nonzero when hObject is set.
    int CreateOrOpen(const wchar_t* pszName, int bGlobal, int bManualReset, int bInitialState,
                     SECURITY_ATTRIBUTES* pSecAttr);
    // As CreateOrOpen, but nonzero only when this call created the event; an event that
    // already existed is closed again (last error ERROR_ALREADY_EXISTS).
    int CreateNew(const wchar_t* pszName, int bGlobal, int bManualReset, int bInitialState,
                  SECURITY_ATTRIBUTES* pSecAttr);
    // Creates a new event whose access list grants pszTrustee (an SDDL account alias such as
    // "IU" or a SID string "S-1-...") dwAccessMask and the Local Service account all access,
    // and nothing else: "D:(A;;0x<mask>;;;<trustee>)(A;;GA;;;LS)". The handle is inheritable.
    // Nonzero only when this call created it. A trustee with characters other than letters,
    // digits and '-' fails with ERROR_INVALID_PARAMETER and creates nothing.
    int CreateNewForUser(const wchar_t* pszName, int bGlobal, const wchar_t* pszTrustee, DWORD dwAccessMask,
                         int bManualReset, int bInitialState);
    // Creates a new event with the access list of an SDDL security descriptor string and an
    // inheritable handle. Nonzero only when this call created it; a descriptor that does not
    // convert creates nothing.
    int CreateNewWithSddl(const wchar_t* pszName, int bGlobal, const wchar_t* pszSddl,
                          int bManualReset, int bInitialState);

    // Nothing happens while hObject is null.
    void Set();
    void Clear();
    void Pulse();
    // Zero-time wait; stores the result; nonzero when the event is set.
    int IsSet();
};

// Hand-over to a copy of a dialog that is already open on this desktop.
#pragma once
#include <windows.h>

// Milliseconds one probe waits for a dialog's answer; a dialog whose thread does not
// answer in time (hung, or blocked) counts as not the open copy.
const UINT kActivateProbeMs = 1000;

// Finds the open copy with the dialog framework's instance probe (every top-level dialog
// box, "TessaroMessage" code 121 with nInstance, answered 1). It is asked (code 3) to come to the
// front itself; when it declines, it is restored if minimised and its last active popup
// brought to the foreground. Returns 1 when an open copy was found, else 0.
int ActivatePrevDlg(WORD nInstance);

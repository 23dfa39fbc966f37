// The log-off warning shown in the user's session.
#pragma once
#include "engine/settings/MyOpts.h"

// Shows the warning with pOpts' text and time-out; returns when the user has closed it.
void ShowLogoffWarning(MyOpts* pOpts);

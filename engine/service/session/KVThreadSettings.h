// The service option set as the per-session threads read it, one snapshot per decision.
#pragma once
#include "engine/service/session/KVThreadOps.h"
#include "engine/service/session/ServiceLink.h"

// The host hands its link down before it admits the first session; the threads then read
// the link's option set. Until then they read nothing: timeouts 0, not enabled.
void SetThreadSettingsLink(ServiceLink* pLink);

void ReadServiceTimeouts(long* pnTimeout, long* pnMessageTimeout);
int IsServiceEnabled();
void ReadServiceWarningOptions(KVWarningOptions& opts);

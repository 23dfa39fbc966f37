// The service option set as the per-session threads read it, one snapshot per decision.
#pragma once
#include "engine/service/session/KVThreadOps.h"

void ReadServiceTimeouts(long* pnTimeout, long* pnMessageTimeout);
int IsServiceEnabled();
void ReadServiceWarningOptions(KVWarningOptions& opts);

// Resource ids of the log-off warning texts.
#pragma once

#define IDS_WARNING_TEXT 100
#define IDS_WARNING_TEXT_LOCKED 101

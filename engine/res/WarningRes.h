// Resource ids of the log-off warning texts.
#pragma once

#define IDS_WARNING_TEXT 100
#define IDS_WARNING_TEXT_LOCKED 101
// The countdown under the warning: minutes and seconds; hours, minutes and seconds.
#define IDS_WARNING_COUNTDOWN 110
#define IDS_WARNING_COUNTDOWN_HOURS 111

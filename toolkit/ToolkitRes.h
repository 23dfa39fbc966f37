// Resource ids of the toolkit's strings; the engine library's resource script holds the strings.
#pragma once

#define IDS_HTMLHELP_UNSUPPORTED 20010
#define IDS_HELP_FILE_MISSING 20015
#define IDS_SYSMENU_ABOUT 20022

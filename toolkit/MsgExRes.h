// Resource ids of the extended message box (dialog, accelerators, icons) in the engine library.
#pragma once

#define IDD_MSGEX 27042
#define IDA_MSGEX 27003

#define IDC_MSGEX_TEXT 27004
#define IDC_MSGEX_CHECK 27005
#define IDC_MSGEX_FRAME 27009
#define IDC_MSGEX_LINE 27010
#define IDC_MSGEX_FIRST 27011
#define IDC_MSGEX_SECOND 27012
#define IDC_MSGEX_ICON 27013
#define IDC_MSGEX_CANCEL 27040
#define IDC_MSGEX_LIVE 27041

#define IDM_MSGEX_NEXT 27033
#define IDM_MSGEX_PREV 27034
#define IDM_MSGEX_ESC 27035
#define IDM_MSGEX_ENTER 27036

#define IDI_MSGEX_INFO 27022
#define IDI_MSGEX_QUESTION 27023
#define IDI_MSGEX_ERROR 27024
#define IDI_MSGEX_WARNING 27025

// Resource ids of the mini-HTML control test's own dialogs.
#pragma once
#define IDD_HTML_TEST 100
#define IDD_HTML_FIT 101
#define IDC_HTML 1023
#define IDC_NEXT 1024
#define IDC_PLAIN 1030
#define IDC_STATIC_TEXT 1031

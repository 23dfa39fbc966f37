// Resource ids of the control wrapper test's own dialog.
#pragma once
#define IDD_CTRLS_TEST 100
#define IDC_COMBO 1001
#define IDC_LIST 1002
#define IDC_LIST_SORTED 1003

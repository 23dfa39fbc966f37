// Resource ids of the dialog test program's own templates.
#pragma once

#define IDD_SAMPLE 501
#define IDD_RESIZE 502
#define IDD_PARENT 503
#define IDD_CHILD 504

#define IDC_LABEL 1001
#define IDC_EDIT 1002
#define IDC_UNIT 1003
#define IDC_CHECK 1004
#define IDC_LINE 1005
#define IDC_LIST 1006
#define IDC_PLACEHOLDER 1007
#define IDC_CHILD_BUTTON 1008
#define IDC_FRAME 1009
#define IDC_HELPBTN 9

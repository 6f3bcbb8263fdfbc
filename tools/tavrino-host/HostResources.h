#pragma once
// Resources of the host program, numbered apart from the gadget's own (which
// tests link into the same program).
#define IDI_TAVRINO_HOST 1
#define IDS_HOST_OPTIONS 1101
#define IDS_HOST_ABOUT 1102
#define IDS_HOST_EXIT 1103
#define IDS_HOST_PAUSE_WHILE_POINTING 1104
#define IDS_HOST_IMPORT 1105
#define IDS_HOST_EXPORT 1106
#define IDS_HOST_FEED_STATUS 1107
#define IDS_HOST_NO_FEEDS 1108
#define IDS_HOST_ALWAYS_ON_TOP 1109
#define IDS_HOST_START_WITH_WINDOWS 1110
#define IDS_HOST_HIDE 1111
#define IDS_HOST_REFRESH 1112
#define IDD_HOST_ABOUT 1201
#define IDC_ABOUT_PICTURE 1202
#define IDC_ABOUT_TEXT 1203
#define IDD_HOST_FEED_STATUS 1301
#define IDC_FEED_STATUS_LIST 1302
#define IDC_FEED_STATUS_COPY 1303

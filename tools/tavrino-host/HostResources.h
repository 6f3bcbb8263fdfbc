#pragma once
// Resources of the host program.
#define IDI_TAVRINO_HOST 1
#define IDS_HOST_OPTIONS 101
#define IDS_HOST_ABOUT 102
#define IDS_HOST_EXIT 103
#define IDD_HOST_ABOUT 201
#define IDC_ABOUT_PICTURE 202
#define IDC_ABOUT_TEXT 203

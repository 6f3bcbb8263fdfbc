#pragma once
// Resource numbers shared by the resource script and the code.
#define IDR_APPID 101
#define IDR_TAVRINOGADGET 103
#define IDR_TAVRINOGADGETPROPPAGE 108
#define IDB_TOOLBOX 102
#define IDS_PAUSE 102

// The options page: its dialog template, title and controls.
#define IDD_OPTIONS 104
#define IDS_SETTINGS_TITLE 105
#define IDC_RELOAD_MINUTES 201
#define IDC_ADD 204
#define IDC_SPEED 205
#define IDC_REMOVE 206
#define IDC_WAIT_SECONDS 207
#define IDC_FEED_URL 208
#define IDC_FEED_LIST 209
#define IDC_SHOWS 210
#define IDC_SOURCE_AND_AGE 211
#define IDC_NEWEST_FIRST 212
#define IDC_RUN_PER_FEED 213
#define IDC_HIDE_OLDER 214
#define IDC_MAX_AGE_DAYS 215
#define IDC_CONTINUOUS 216
#define IDC_SPEED_SLOWEST 217
#define IDC_SPEED_SHOWN 218
#define IDC_SPEED_FASTEST 219

// The ticker's bitmaps: the gadget's picture for the host, the strip's background.
#define IDB_GADGET 206
#define IDB_STRIP 208

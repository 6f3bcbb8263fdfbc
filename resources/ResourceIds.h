#pragma once
// Resource numbers shared by the resource script and the code.
#define IDR_APPID 101
#define IDR_TAVRINOGADGET 103
#define IDR_TAVRINOGADGETPROPPAGE 108
#define IDB_TOOLBOX 102
#define IDS_PAUSE 102
#define IDS_SETTINGS_TITLE 105
// The ticker's bitmaps: the gadget's picture for the host, the strip's background.
#define IDB_GADGET 206
#define IDB_STRIP 208

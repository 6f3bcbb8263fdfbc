#pragma once
#include "feeds/store/FeedMessage.h"
#include <windows.h>

struct GadgetState;
class TavrinoGadget;

// Posted to the notification window after InitNew and Load (WM_APP + 1).
inline constexpr UINT WM_TICKER_APPLY = 32769;

// The control's link to its feed reader: the notification window that the
// worker's and the ticker's notices reach, the reader made with it, the
// settings and options handed to the reader, and the store's messages as
// the options have them read.
class GadgetReaderLink {
public:
    // Handler of WM_TICKER_APPLY: the tick timer from the speed, then the worker on the feed list.
    void ApplySettings();
    // The settings as a whole, loaded or new: options, period, then the apply notice.
    void SettingsTakeEffect();
    // The options reach the store's round, the reader's count and the ticker's flow.
    void OptionsTakeEffect();
    // The reader waits between passes within sane bounds, whatever is stored.
    void GiveReaderThePeriod();
    // The next message of the store's round, as the options have it read.
    FeedMessage TakeFromStore();

protected:
    ~GadgetReaderLink() = default;
    // Makes the notification window and the feed reader; without the window
    // the control could never tick nor take a message.
    HRESULT LinkReader();
    // Stops the feed worker (ending a transfer) and destroys the window, and its timers with it.
    void UnlinkReader();

private:
    bool HandleNotice(UINT message, WPARAM wParam, LRESULT& result);

    virtual GadgetState& Shared() = 0;
    virtual TavrinoGadget& Control() = 0;
};

#pragma once
#include "feeds/store/FeedMessage.h"
#include <windows.h>
#include <cstdint>

struct GadgetState;
class TavrinoGadget;

// The ticker's motion and its frames: the tick timer, the only thing that
// moves the text; the wait between two messages, a timer of the
// notification window; the message that scrolls and the one after it; and
// the frame, which only reads the state.
class GadgetTicking {
public:
    // The tick period for a speed: 50 - 4 x speed ms, kept within what a window timer takes.
    static UINT TickPeriod(int32_t speed);
    // The tick timer at the period of the stored speed.
    void RestartTicking();
    // Handler of the tick timer: one pixel on, or the wait once the text has
    // left the strip; then the frame, drawn straight into the control's own
    // window where it has one, else asked for through the channel of the
    // activation state.
    void Tick();
    // The text has left the strip: wait for the delay, then ask for the next message.
    void StartWaitBetweenMessages();
    // The wait's timer came.
    void EndWaitBetweenMessages();
    // Handler of WM_TICKER_NEXT: the next message, when the control is ready for one.
    void TakeNextMessage();
    // Right and Left: the next or the previous message at once.
    void StepMessage(bool forward);
    // One frame of the strip into the bounds given, in device pixels.
    HRESULT DrawStrip(HDC dc, const RECT& bounds);

protected:
    ~GadgetTicking() = default;

private:
    // The message after the one shown: the next of those shown before, else the store's next.
    FeedMessage NextOfRound();
    // Shows a message from the right edge and tells screen readers its name.
    void ShowMessage(FeedMessage message);
    // The continuous flow: the next message follows the line.
    void FollowWithNextMessage(int64_t stripWidth, int64_t lineWidth);

    virtual GadgetState& Shared() = 0;
    virtual TavrinoGadget& Control() = 0;
};

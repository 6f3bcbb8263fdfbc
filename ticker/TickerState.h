#pragma once
#include "feeds/store/FeedMessage.h"
#include <cstdint>
#include <vector>

// The second text that, like "Connecting...", only holds the place of a message.
inline constexpr char16_t NoSubscriptionsText[] = u"No feed subscriptions. Please add feeds, using <Options>.";
// What stands between two messages in the continuous flow.
inline constexpr char16_t FlowSeparator[] = u" \u2022 ";

// Whether a message only holds the place of news: the placeholder, one of the
// two texts, or a feed's message that says it could not be read.
bool HoldsPlace(const FeedMessage& message);

// The ticker's own state and the rules that change it, apart from windows,
// timers and threads: which message shows and where its text stands, the
// wait between messages, the pause, and what a frame, a tick and a click do.
class TickerState {
public:
    const FeedMessage& CurrentMessage() const { return currentMessage_; }
    int32_t ScrollOffset() const { return scrollOffset_; }
    // Whether a WM_TICKER_NEXT may replace the message now.
    bool ReadyForNext() const { return readyForNext_; }
    bool WaitingBetweenMessages() const { return waitingBetweenMessages_; }
    bool Paused() const { return paused_; }
    bool PauseWhilePointing() const { return pauseWhilePointing_; }
    bool PointerOver() const { return pointerOver_; }
    // The text stands still: paused, or pointed at while that holds it too.
    bool Held() const { return paused_ || (pauseWhilePointing_ && pointerOver_); }

    // Shows a message taken from the store from the right edge; a
    // placeholder (one of the two texts, or a message that holds the place of
    // news) leaves the ticker ready for the next one at once.
    void ShowMessage(FeedMessage message);
    // Construction shows the first message without touching the flags.
    void SetMessage(FeedMessage message) { currentMessage_ = std::move(message); }
    // A new feed list: the next notice replaces the message, even in mid-scroll.
    void FeedListChanged() { readyForNext_ = true; }
    // The text has left the strip: the wait runs and no text is drawn.
    void BeginWait();
    void TogglePause() { paused_ = !paused_; }
    // Whether the pointer over the strip holds the text; off by default.
    void SetPauseWhilePointing(bool on) { pauseWhilePointing_ = on; }
    // The pointer came over the strip, or left it (or the strip went).
    void PointerEntered() { pointerOver_ = true; }
    void PointerLeft() { pointerOver_ = false; }

    // A tick asks for a repaint unless the text is held or the wait runs.
    bool TickRepaints() const { return !Held() && !waitingBetweenMessages_; }
    // The text a frame draws: none while waiting; in the continuous flow
    // the line of the messages on the strip, one after another.
    const SharedText& DrawnText() const;

    // The continuous flow: each message follows the previous one after the
    // separator, rather than after the strip has emptied; the wait between
    // messages comes between rounds.
    void SetContinuous(bool on) { continuous_ = on; }
    bool Continuous() const { return continuous_; }
    // In the continuous flow: the line's end (textWidth wide, measured at
    // least as far as the offset) has come onto the strip, and the next
    // message may follow it.
    bool WantsFollower(int64_t textWidth) const;
    // The next message follows the line, whose width up to now is
    // lineWidth; messages that have left the strip on the left leave the line.
    void Follow(FeedMessage message, int64_t stripWidth, int64_t lineWidth);
    // The message whose text stands at x pixels from the strip's left edge
    // (the one taken last when no text stands there).
    const FeedMessage& MessageAt(int64_t stripWidth, int64_t x) const;

    // The step of a tick, the only thing that moves the text: unless held
    // or waiting, the text moves one pixel left. Once the offset would pass
    // W + T (a text T wide has left a strip W wide), it is 0 again and true
    // says that the wait must start. A frame only reads where the text
    // stands: its left edge at W - offset from the strip's left edge.
    bool Tick(int64_t stripWidth, int64_t textWidth);
    // How many pixels a tick moves the text: 1 at 96 DPI, more on denser screens.
    void SetStep(int pixels) { step_ = pixels < 1 ? 1 : pixels; }
    int Step() const { return step_; }
    int64_t TextLeft(int64_t stripWidth) const { return stripWidth - scrollOffset_; }
    // How far the text must be known (measured) for the next tick to decide
    // whether it has left: up to this width, or to its end.
    int64_t WidthNeededByNextTick(int64_t stripWidth) const { return int64_t(scrollOffset_) + step_ - stripWidth; }

    // The pointer: a click opens the link, and the hand shows, only while a
    // message scrolls whose link the shell may be given (OpensInBrowser).
    bool OpensLink() const;
    bool OpensLinkAt(int64_t stripWidth, int64_t x) const;

private:
    // A message on the line, from the column where its separator begins.
    struct Segment {
        FeedMessage message;
        int64_t left = 0;
    };

    FeedMessage currentMessage_;
    bool continuous_ = false;
    std::vector<Segment> segments_;
    SharedText line_;
    // The line begins with the separator of a message whose predecessor left it.
    bool leadingSeparator_ = false;
    int32_t scrollOffset_ = 0;
    int step_ = 1;
    bool readyForNext_ = true;
    bool waitingBetweenMessages_ = false;
    bool paused_ = false;
    bool pauseWhilePointing_ = false;
    bool pointerOver_ = false;
};

#include "ticker/GadgetTicking.h"
#include "kit/ErrorBoundary.h"
#include "platform/Notice.h"
#include "settings/ScrollSpeed.h"
#include "settings/WaitBounds.h"
#include "ticker/TavrinoGadget.h"
#include <algorithm>

UINT GadgetTicking::TickPeriod(int32_t speed) {
    return static_cast<UINT>(std::clamp<int64_t>(TickMilliseconds(speed), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM));
}

void GadgetTicking::RestartTicking() {
    Shared().tickTimer.Restart(TickPeriod(Shared().settings.Speed));
}

void GadgetTicking::TakeNextMessage() {
    if (!Shared().reader || !Shared().ticker.ReadyForNext()) return;
    ShowMessage(NextOfRound());
}

FeedMessage GadgetTicking::NextOfRound() {
    // After a step back the round goes on from there before the store gives more.
    if (std::optional<FeedMessage> kept = Shared().history.Forward()) return std::move(*kept);
    FeedMessage next = Control().TakeFromStore();
    Shared().history.Taken(next);
    return next;
}

void GadgetTicking::ShowMessage(FeedMessage message) {
    GadgetState& state = Shared();
    state.ticker.ShowMessage(std::move(message));
    state.canvas.TakeText(state.ticker.CurrentMessage().Text);
    // Each message taken is read out once, in full.
    Control().NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void GadgetTicking::FollowWithNextMessage(int64_t stripWidth, int64_t lineWidth) {
    FeedMessage next = NextOfRound();
    // An empty store has no next message: the line runs out, and the wait follows.
    if (next.Text == std::u16string_view(PlaceholderText) && next.Link.Empty()) {
        Shared().roundEnded = true;
        return;
    }
    Shared().ticker.Follow(std::move(next), stripWidth, lineWidth);
    Control().NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void GadgetTicking::StepMessage(bool forward) {
    GadgetState& state = Shared();
    if (!state.reader) return;
    if (forward) {
        ShowMessage(NextOfRound());
    } else if (std::optional<FeedMessage> previous = state.history.Back()) {
        ShowMessage(std::move(*previous));
    } else {
        return;
    }
    // Also while the text stands still, the strip shows the message it stepped to.
    state.control.Redraw();
}

void GadgetTicking::StartWaitBetweenMessages() {
    GadgetState& state = Shared();
    state.ticker.BeginWait();
    // A timer of the notification window, which goes with the window: the
    // control's end ends the wait at once. Without a timer the ticker would
    // wait for ever: the delay is skipped instead.
    const UINT delay = static_cast<UINT>(MessageDelayMilliseconds(state.settings.Delay));
    if (delay == 0 || !SetTimer(state.notifyWindow.Handle(), GadgetState::WaitTimer, delay, nullptr))
        PostNotice(state.notifyWindow.Handle(), WM_TICKER_NEXT);
}

void GadgetTicking::EndWaitBetweenMessages() {
    KillTimer(Shared().notifyWindow.Handle(), GadgetState::WaitTimer);
    TakeNextMessage();
}

void GadgetTicking::Tick() {
    GadgetState& state = Shared();
    Control().CheckPointerStillOver();
    TickerState& ticker = state.ticker;
    if (!ticker.TickRepaints()) return;
    // The tick alone moves the text, across the strip as wide as the view
    // stands, and decides when it has left; each frame drawn then only reads.
    const int64_t width = state.StripWidth();
    ticker.SetStep(state.canvas.Step());
    // The continuous flow must know whether the line's end has come onto the strip.
    const int64_t needed =
        ticker.Continuous() ? int64_t(ticker.ScrollOffset()) + ticker.Step() : ticker.WidthNeededByNextTick(width);
    const int64_t textWidth = state.canvas.TextWidth(ticker.DrawnText(), needed);
    if (ticker.Tick(width, textWidth)) {
        StartWaitBetweenMessages();
    } else if (!state.roundEnded && ticker.WantsFollower(textWidth)) {
        FollowWithNextMessage(width, textWidth);
    }
    state.control.Redraw();
}

HRESULT GadgetTicking::DrawStrip(HDC dc, const RECT& bounds) {
    // A fault in a frame is the caller's result, and its trace the debugger's.
    return ComBoundary([&] {
        Shared().canvas.DrawTickerFrame(dc, TickerCanvas::StripRect(bounds), Shared().ticker);
        return S_OK;
    });
}

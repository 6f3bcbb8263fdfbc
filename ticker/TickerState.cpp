#include "ticker/TickerState.h"
#include "ticker/WebLink.h"

namespace {

const SharedText& NoText() {
    static const SharedText empty;
    return empty;
}

}  // namespace

bool HoldsPlace(const FeedMessage& message) {
    return message.Placeholder || message.Text == std::u16string_view(PlaceholderText) ||
           message.Text == std::u16string_view(NoSubscriptionsText);
}

void TickerState::ShowMessage(FeedMessage message) {
    readyForNext_ = false;
    waitingBetweenMessages_ = false;
    scrollOffset_ = 0;
    currentMessage_ = std::move(message);
    if (HoldsPlace(currentMessage_)) readyForNext_ = true;
}

void TickerState::BeginWait() {
    waitingBetweenMessages_ = true;
    readyForNext_ = true;
}

const SharedText& TickerState::DrawnText() const {
    return waitingBetweenMessages_ ? NoText() : currentMessage_.Text;
}

bool TickerState::Tick(int64_t stripWidth, int64_t textWidth) {
    if (Held() || waitingBetweenMessages_) return false;
    if (int64_t(scrollOffset_) + step_ > stripWidth + textWidth) {
        scrollOffset_ = 0;
        return true;
    }
    // A strip billions of pixels wide must not carry the offset past its range.
    scrollOffset_ = scrollOffset_ > INT32_MAX - step_ ? INT32_MAX : scrollOffset_ + step_;
    return false;
}

bool TickerState::OpensLink() const {
    return !waitingBetweenMessages_ && OpensInBrowser(currentMessage_.Link.View());
}

/*
 * Keeps the scroll offset, the message and the line of joined messages in step. Tick moves the
 * offset on and returns true once the text has left; BeginWait then blanks the strip until
 * ShowMessage starts again at offset 0. In the continuous flow, WantsFollower tells when Follow
 * may append a message. Widths come from the caller, in pixels.
 */
#include "ticker/TickerState.h"
#include "ticker/WebLink.h"

namespace {

// DrawnText returns a reference, so the empty text must outlive the call.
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
    segments_.clear();
    segments_.push_back({currentMessage_, 0});
    line_ = currentMessage_.Text;
    leadingSeparator_ = false;
    if (HoldsPlace(currentMessage_)) readyForNext_ = true;
}

void TickerState::BeginWait() {
    waitingBetweenMessages_ = true;
    readyForNext_ = true;
}

// A message set by SetMessage has no segment yet, so even the continuous flow draws it from
// currentMessage_.
const SharedText& TickerState::DrawnText() const {
    if (waitingBetweenMessages_) return NoText();
    return continuous_ && !segments_.empty() ? line_ : currentMessage_.Text;
}

// The line ends at W - offset + textWidth, which is within the strip once textWidth <= offset.
bool TickerState::WantsFollower(int64_t textWidth) const {
    return continuous_ && !waitingBetweenMessages_ && !segments_.empty() && textWidth <= scrollOffset_;
}

void TickerState::Follow(FeedMessage message, int64_t stripWidth, int64_t lineWidth) {
    if (segments_.empty()) segments_.push_back({currentMessage_, 0});
    segments_.push_back({message, lineWidth});
    currentMessage_ = std::move(message);
    // What has wholly left the strip on the left goes: the line begins with
    // the separator before the first message that still shows.
    const int64_t leftEdge = int64_t(scrollOffset_) - stripWidth;
    size_t gone = 0;
    while (gone + 1 < segments_.size() && segments_[gone + 1].left <= leftEdge) ++gone;
    if (gone > 0) {
        const int64_t shift = segments_[gone].left;
        segments_.erase(segments_.begin(), segments_.begin() + static_cast<ptrdiff_t>(gone));
        for (Segment& segment : segments_) segment.left -= shift;
        // Offset and columns drop by the same shift, so nothing jumps: with W 300, offset 900 and
        // segments at 0, 500 and 850, the first goes, the offset becomes 400, and the second still
        // begins at -100.
        scrollOffset_ = static_cast<int32_t>(scrollOffset_ - shift);
        leadingSeparator_ = true;
    }
    std::u16string line;
    for (size_t i = 0; i < segments_.size(); ++i) {
        if (i > 0 || leadingSeparator_) line += FlowSeparator;
        line += segments_[i].message.Text.View();
    }
    line_ = SharedText(line);
}

const FeedMessage& TickerState::MessageAt(int64_t stripWidth, int64_t x) const {
    if (!continuous_ || segments_.empty()) return currentMessage_;
    const int64_t column = x - TextLeft(stripWidth);
    // Columns ascend, so the first match from the back is the message at that column; past the
    // line's end it is the last one.
    for (size_t i = segments_.size(); i > 0; --i)
        if (segments_[i - 1].left <= column) return segments_[i - 1].message;
    return segments_.front().message;
}

bool TickerState::Tick(int64_t stripWidth, int64_t textWidth) {
    if (Held() || waitingBetweenMessages_) return false;
    // With W 300, T 100 and step 1, offset 399 still moves to 400; the next tick resets it.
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

bool TickerState::OpensLinkAt(int64_t stripWidth, int64_t x) const {
    return !waitingBetweenMessages_ && OpensInBrowser(MessageAt(stripWidth, x).Link.View());
}

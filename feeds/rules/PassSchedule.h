#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Which feed of a pass is fetched next: up to a number at once, never two
// downloads from one server (host and port) at once, each feed in list order
// as soon as its server is free. A feed holds its server while it downloads
// only: once its body is in, the next feed of that server may begin while
// this one is read. A URL listed twice waits until its first place has
// ended, read and all, so that it is never in two requests at once and its
// second place takes what the first settled. So a slow server holds only
// its own feeds. Not locked: its user guards it.
class PassSchedule {
public:
    PassSchedule(const std::vector<std::u16string>& urls, size_t atOnce);

    // The first feed not begun whose server is free (and whose URL is not in
    // another place's hands), now begun and holding its server; none when the
    // limit is reached or every waiting feed has to wait.
    std::optional<size_t> Begin();
    // The feed's download is over: its server is free for the next feed,
    // the feed itself still runs.
    void Downloaded(size_t feed);
    // The feed, begun, downloads once more (a feed its page named): true, and
    // holding its server again, when the server is free; else it has to wait.
    bool Resume(size_t feed);
    // The feed has ended; its server and URL are free again.
    void End(size_t feed);
    // True once every feed has begun.
    bool AllBegun() const { return begun_ == servers_.size(); }
    bool Running() const { return running_ > 0; }

private:
    bool ServerBusy(size_t feed) const;
    bool UrlInHand(size_t feed) const;

    const std::vector<std::u16string> urls_;
    std::vector<std::u16string> servers_;
    // Per feed: begun; downloading (holds its server); begun and not ended.
    std::vector<bool> started_, holding_, inHand_;
    size_t atOnce_, begun_ = 0, running_ = 0;
};

#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Which feed of a pass is fetched next: up to a number at once, never two
// of one server (host and port) at once, each in list order as soon as its
// server is free. So a slow server holds only its own feeds, and a URL
// listed twice is never in two requests at once. Not locked: its user
// guards it.
class PassSchedule {
public:
    PassSchedule(const std::vector<std::u16string>& urls, size_t atOnce);

    // The first feed not begun whose server is free, now begun; none when
    // the limit is reached or every waiting feed's server is busy.
    std::optional<size_t> Begin();
    // The feed has ended; its server is free again.
    void End(size_t feed);
    // True once every feed has begun.
    bool AllBegun() const { return begun_ == servers_.size(); }
    bool Running() const { return running_ > 0; }

private:
    std::vector<std::u16string> servers_;
    std::vector<bool> started_;
    std::vector<std::u16string> busy_;
    size_t atOnce_, begun_ = 0, running_ = 0;
};

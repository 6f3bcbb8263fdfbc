#include "feeds/rules/PassSchedule.h"
#include "feeds/store/AddressParts.h"
#include <algorithm>

namespace {

// Host names are not case-sensitive; the port tells servers of one host apart.
std::u16string ServerOf(const std::u16string& url) {
    std::u16string server(SplitAddress(url).HostAndPort());
    for (char16_t& c : server)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return server;
}

}  // namespace

PassSchedule::PassSchedule(const std::vector<std::u16string>& urls, size_t atOnce)
    : started_(urls.size(), false), atOnce_(atOnce == 0 ? 1 : atOnce) {
    servers_.reserve(urls.size());
    for (const std::u16string& url : urls) servers_.push_back(ServerOf(url));
}

std::optional<size_t> PassSchedule::Begin() {
    if (running_ >= atOnce_) return std::nullopt;
    for (size_t i = 0; i < servers_.size(); ++i) {
        if (started_[i] || std::find(busy_.begin(), busy_.end(), servers_[i]) != busy_.end()) continue;
        started_[i] = true;
        busy_.push_back(servers_[i]);
        ++begun_;
        ++running_;
        return i;
    }
    return std::nullopt;
}

void PassSchedule::End(size_t feed) {
    const auto at = std::find(busy_.begin(), busy_.end(), servers_[feed]);
    if (at != busy_.end()) busy_.erase(at);
    --running_;
}

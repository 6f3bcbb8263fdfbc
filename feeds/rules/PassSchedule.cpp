/*
 * Hands out the feeds of one pass by index, in list order, passing over those whose server or URL
 * is busy. Begin takes a place, the server and the URL; Downloaded gives back the server alone,
 * Resume takes it again for a further download, and End releases everything.
 */
#include "feeds/rules/PassSchedule.h"
#include "feeds/store/AddressParts.h"

namespace {

// Host names are not case-sensitive; the port tells servers of one host apart.
std::u16string ServerOf(const std::u16string& url) {
    std::u16string server(SplitAddress(url).HostAndPort());
    for (char16_t& c : server)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return server;
}

}  // namespace

// A limit of 0 is taken as 1, since Begin would otherwise never hand out a feed.
PassSchedule::PassSchedule(const std::vector<std::u16string>& urls, size_t atOnce)
    : urls_(urls), started_(urls.size(), false), holding_(urls.size(), false), inHand_(urls.size(), false),
      atOnce_(atOnce == 0 ? 1 : atOnce) {
    servers_.reserve(urls.size());
    for (const std::u16string& url : urls) servers_.push_back(ServerOf(url));
}

bool PassSchedule::ServerBusy(size_t feed) const {
    for (size_t i = 0; i < servers_.size(); ++i)
        if (holding_[i] && servers_[i] == servers_[feed]) return true;
    return false;
}

bool PassSchedule::UrlInHand(size_t feed) const {
    for (size_t i = 0; i < urls_.size(); ++i)
        if (inHand_[i] && urls_[i] == urls_[feed]) return true;
    return false;
}

std::optional<size_t> PassSchedule::Begin() {
    if (running_ >= atOnce_) return std::nullopt;
    for (size_t i = 0; i < servers_.size(); ++i) {
        // A feed passed over here stays unstarted, so a later Begin can pick it.
        if (started_[i] || ServerBusy(i) || UrlInHand(i)) continue;
        started_[i] = true;
        inHand_[i] = true;
        holding_[i] = true;
        ++begun_;
        ++running_;
        return i;
    }
    return std::nullopt;
}

void PassSchedule::Downloaded(size_t feed) { holding_[feed] = false; }

bool PassSchedule::Resume(size_t feed) {
    if (holding_[feed]) return true;
    // On false nothing has changed, and the caller can ask again later.
    if (ServerBusy(feed)) return false;
    holding_[feed] = true;
    return true;
}

void PassSchedule::End(size_t feed) {
    holding_[feed] = false;
    inHand_[feed] = false;
    --running_;
}

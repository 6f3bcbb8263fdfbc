#include "feeds/store/FeedStatus.h"
#include "feeds/store/AddressParts.h"
#include "feeds/store/MessageText.h"

std::vector<FeedStatus> NotYetRead(const std::vector<std::u16string>& feedUrlList) {
    std::vector<FeedStatus> statuses(feedUrlList.size());
    for (size_t i = 0; i < feedUrlList.size(); ++i) statuses[i].address = ShownAddress(feedUrlList[i]);
    return statuses;
}

std::vector<FeedMessage> FailureMessages(const std::vector<FeedStatus>& statuses) {
    std::vector<FeedMessage> messages;
    messages.reserve(statuses.size());
    for (const FeedStatus& status : statuses)
        if (status.outcome.Failed())
            // An address as long as a list allows would scroll for hours: the one cut of every message.
            messages.push_back({SharedText(status.address),
                                SharedText(MessageText(u"Cannot read " + status.address + u": " + status.OutcomeText())),
                                true});
    return messages;
}

#pragma once
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/store/FeedBody.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/store/FeedMessage.h"
#include "feeds/formats/FeedReading.h"
#include <memory>
#include <optional>
#include <string>
#include <vector>

class WorkerControl;
struct IXMLDOMDocument;

// The three per-URL steps of a pass. The worker reaches them only through
// this interface, so a test can hand it canned bodies.
class FeedOperations {
public:
    virtual ~FeedOperations() = default;
    // The whole body, or nothing when the transfer failed or a stop was requested.
    virtual std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url) = 0;
    // The request the worker makes: the URL with the validators of its last
    // good answer; the answer with its status and headers. Steps that know
    // only bodies keep this one, which answers with the body alone.
    virtual FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedValidators& validators) {
        (void)validators;
        FeedAnswer answer;
        answer.body = DownloadFeed(control, url);
        return answer;
    }
    // The feed that a page names, fetched in the page's place: fresh (no
    // validators), within what the page's own download left of the bounds.
    virtual FeedAnswer FetchDiscovered(WorkerControl& control, const std::u16string& url, const DownloadSpent& spent) {
        (void)spent;
        FeedAnswer answer;
        answer.body = DownloadFeed(control, url);
        return answer;
    }
    virtual std::u16string DecodeFeedText(const FeedBody& body) = 0;
    // Appends the feed's messages to the pass list, in document order, and
    // says what the text was; relative links resolve against feedUrl (the
    // address that answered the body).
    virtual FeedReading ExtractItems(WorkerControl& control, IXMLDOMDocument* document, const std::u16string& text,
                                     const std::u16string& feedUrl, std::vector<FeedMessage>& passList) = 0;
};

// The real steps: WinINet, the decoder, MSXML and the cleaner. Tests may
// shorten the bounds of a download; everything else uses the defaults.
std::shared_ptr<FeedOperations> StandardFeedOperations();
std::shared_ptr<FeedOperations> StandardFeedOperations(const DownloadLimits& limits);

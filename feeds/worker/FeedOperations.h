#pragma once
#include "feeds/formats/FeedReading.h"
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/store/FeedBody.h"
#include "feeds/store/FeedMessage.h"
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class WorkerControl;
struct IXMLDOMDocument;

// One request for a feed: the validators of its last good answer, and what
// an earlier download of the same feed (the page that named it) took of the
// bounds.
struct FeedQuery {
    FeedValidators validators;
    DownloadSpent spent;
};

// The two per-URL steps of a pass. The worker reaches them only through
// this interface, so a test can hand it canned answers.
class FeedOperations {
public:
    virtual ~FeedOperations() = default;
    // The answer to one request, with its status and headers.
    virtual FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) = 0;
    // Decodes the body and appends the feed's messages to messages, in
    // document order; says what the text was. Relative links resolve against
    // url (the address that answered the body).
    virtual FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body,
                             const std::u16string& url, std::vector<FeedMessage>& messages) = 0;
    // How many feeds of a pass may be fetched at once, each step then called
    // from more than one thread (a read never beside another read, unless
    // TakesDocument). One keeps every step in list order.
    virtual size_t FeedsAtOnce() const { return 4; }
    // True when Read may run beside another Read, because it holds the
    // document only inside WorkerControl::WithDocument.
    virtual bool TakesDocument() const { return false; }
};

// The real steps: WinINet, the decoder, MSXML and the cleaner, each call a
// new set with a WinINet session of its own (a reader's). Tests may shorten
// the bounds of a download; everything else uses the defaults.
std::shared_ptr<FeedOperations> StandardFeedOperations();
std::shared_ptr<FeedOperations> StandardFeedOperations(const DownloadLimits& limits);

#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/store/FeedStatus.h"
#include "kit/ComPtr.h"
#include <cstdint>
#include <vector>

struct IXMLDOMDocument;

// What a worker reports to its owner and reads from it: the messages of a
// finished pass with each feed's result, the period to wait after it, and
// the document object it parses with. A worker reaches its owner through
// nothing else.
class PassReceiver {
public:
    virtual ~PassReceiver() = default;
    // The pass's messages and statuses become the store's content, and the control is told.
    virtual void PassFinished(std::vector<FeedMessage> passList, std::vector<FeedStatus> statuses) = 0;
    // A feed of a running pass was read: the messages and statuses so far (the
    // last pass's for the feeds not read yet) become the store's content; the
    // control is told only when this brings news where none was. A list
    // without news changes the statuses only.
    virtual void FeedRead(std::vector<FeedMessage> /*messages*/, std::vector<FeedStatus> /*statuses*/) {}
    // Milliseconds to wait after a pass, read as the wait begins; negative:
    // wait for a stop only.
    virtual int32_t RefreshPeriod() const = 0;
    // The document object to parse with, or null; the caller keeps the
    // reference it gets for as long as it uses the object.
    virtual ComPtr<IXMLDOMDocument> XmlDocument() const = 0;
    // Whether items with a title and nothing else count as messages (the
    // ticker shows headlines); read as a pass begins.
    virtual bool TitleOnlyShown() const { return false; }
};

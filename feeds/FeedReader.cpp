#include "feeds/FeedReader.h"
#include "feeds/FeedWorker.h"
#include "settings/FeedList.h"

namespace {
// DOMDocument of MSXML 3 and its IXMLDOMDocument interface.
const CLSID ClsidDomDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IidXmlDomDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
}  // namespace

FeedReader::FeedReader(HWND notifyWindow, std::shared_ptr<FeedOperations> operations)
    : notifyWindow_(notifyWindow), operations_(std::move(operations)) {
    if (SUCCEEDED(CoCreateInstance(ClsidDomDocument, nullptr, CLSCTX_INPROC_SERVER, IidXmlDomDocument,
                                   xmlDocument_.PutVoid())) &&
        xmlDocument_) {
        xmlDocument_->put_validateOnParse(VARIANT_TRUE);
        xmlDocument_->put_async(VARIANT_FALSE);
        // A feed must not make the parser fetch files or URLs it names.
        xmlDocument_->put_resolveExternals(VARIANT_FALSE);
    }
}

FeedReader::~FeedReader() {
    StopWorker(true);
}

void FeedReader::StopWorker(bool abortTransfer) {
    if (!worker_) return;
    worker_->RequestStop(abortTransfer);
    // Waits without a limit, except for a worker stuck in a network call that
    // the platform cannot abort: after a short grace that one is let go.
    DWORD waited = 0;
    constexpr DWORD step = 5;
    while (!thread_.WaitFor(step)) {
        waited += step;
        if (waited >= StuckWorkerGraceMilliseconds && worker_->InBlockingCall()) {
            thread_.Detach();
            break;
        }
    }
    thread_.Join();
    worker_.reset();
}

void FeedReader::Restart(std::u16string_view feedList) {
    StopWorker(false);
    std::vector<std::u16string> urls = SplitFeedList(feedList);
    store_.Empty([] {});
    worker_ = std::make_shared<FeedWorker>(*this, std::move(urls), operations_);
    std::shared_ptr<FeedWorker> worker = worker_;
    if (!thread_.Start([worker] { worker->Run(); })) worker_.reset();
}

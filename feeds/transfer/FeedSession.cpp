#include "feeds/transfer/FeedSession.h"
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedRequest.h"
#include "platform/WideText.h"

namespace {

void SetTimeout(HINTERNET root, DWORD option, DWORD milliseconds) {
    InternetSetOptionW(root, option, &milliseconds, sizeof milliseconds);
}

}  // namespace

HINTERNET FeedSession::Root() {
    std::lock_guard<std::mutex> guard(lock_);
    if (root_) return root_.Get();
    InternetHandle root(InternetOpenW(AsWide(FeedUserAgent()).data(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) return nullptr;
    // The platform decodes gzip and deflate; what is read, and counted
    // against the body's bound, is the decoded body.
    BOOL decoding = TRUE;
    InternetSetOptionW(root.Get(), INTERNET_OPTION_HTTP_DECODING, &decoding, sizeof decoding);
    SetTimeout(root.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, FeedConnectTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_SEND_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    root_ = std::move(root);
    return root_.Get();
}

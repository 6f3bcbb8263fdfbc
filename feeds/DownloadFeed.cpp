#include "feeds/DownloadFeed.h"
#include "feeds/FeedWorker.h"
#include "platform/DebugOutput.h"
#include "platform/InternetHandle.h"
#include "platform/WideText.h"

namespace {

constexpr DWORD ReadChunk = 2048;

// Clears CurrentTransfer on every way out, closing the handle unless
// destruction took it first.
struct TransferRelease {
    AtomicHandle& slot;
    ~TransferRelease() {
        if (void* handle = slot.Exchange(nullptr)) InternetCloseHandle(static_cast<HINTERNET>(handle));
    }
};

}  // namespace

std::optional<FeedBody> DownloadFeed(FeedWorker& worker, const std::u16string& url, size_t maxBodyLength) {
    InternetHandle root(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        DebugOutputWide(L"InternetOpenA failed\n");
        return std::nullopt;
    }
    AtomicHandle& transfer = worker.CurrentTransfer();
    if (void* stale = transfer.Exchange(nullptr)) InternetCloseHandle(static_cast<HINTERNET>(stale));
    TransferRelease release{transfer};

    HINTERNET handle = nullptr;
    if (!worker.Blocking([&] {
            handle = InternetOpenUrlW(root.Get(), AsWide(url.c_str()), nullptr, 0, INTERNET_FLAG_NO_UI, 0);
        }))
        return std::nullopt;
    if (!handle) {
        DebugOutputNarrow("InternetConnectA failed\n");
        return std::nullopt;
    }
    transfer.Exchange(handle);

    FeedBody body;
    unsigned char chunk[ReadChunk];
    for (;;) {
        DWORD count = 0;
        BOOL read = FALSE;
        // The handle is read through the local copy: once destruction has
        // closed it, the read fails at once.
        if (!worker.Blocking([&] { read = InternetReadFile(handle, chunk, ReadChunk, &count); })) break;
        if (!read) {
            DebugOutputNarrow("InternetReadFile failed\n");
            return std::nullopt;
        }
        if (count == 0 || worker.StopRequested()) break;
        if (count > maxBodyLength - body.Length()) {
            DebugOutputNarrow("InternetReadFile failed\n");
            return std::nullopt;
        }
        body.Append(chunk, count);
    }
    if (worker.StopRequested() || body.Length() == 0) return std::nullopt;
    return body;
}

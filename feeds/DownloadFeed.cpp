#include "feeds/DownloadFeed.h"
#include "feeds/TransferControl.h"
#include "platform/DebugOutput.h"
#include "platform/InternetHandle.h"
#include "platform/WideText.h"

namespace {

constexpr DWORD ReadChunk = 2048;

// Empties CurrentTransfer on every way out, closing the handle unless a stop
// took it first.
struct TransferRelease {
    InternetHandleSlot& slot;
    ~TransferRelease() { slot.Close(); }
};

}  // namespace

std::optional<FeedBody> DownloadFeed(TransferControl& control, const std::u16string& url, size_t maxBodyLength) {
    const InternetHandle root(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        DebugOutputWide(L"InternetOpenA failed\n");
        return std::nullopt;
    }
    InternetHandleSlot& transfer = control.CurrentTransfer();
    transfer.Close();
    TransferRelease release{transfer};

    HINTERNET handle = nullptr;
    if (!control.Blocking([&] {
            handle = InternetOpenUrlW(root.Get(), AsWide(url.c_str()), nullptr, 0, INTERNET_FLAG_NO_UI, 0);
        }))
        return std::nullopt;
    if (!handle) {
        DebugOutputNarrow("InternetConnectA failed\n");
        return std::nullopt;
    }
    transfer.Store(InternetHandle(handle));

    FeedBody body;
    unsigned char chunk[ReadChunk];
    for (;;) {
        DWORD count = 0;
        BOOL read = FALSE;
        // The handle is read through the local copy: once a stop has closed
        // it, the read fails at once.
        if (!control.Blocking([&] { read = InternetReadFile(handle, chunk, ReadChunk, &count); })) break;
        if (!read) {
            DebugOutputNarrow("InternetReadFile failed\n");
            return std::nullopt;
        }
        if (count == 0 || control.StopRequested()) break;
        if (count > maxBodyLength - body.Length()) {
            DebugOutputNarrow("InternetReadFile failed\n");
            return std::nullopt;
        }
        body.Append(chunk, count);
    }
    if (control.StopRequested() || body.Length() == 0) return std::nullopt;
    return body;
}

#include "feeds/FetchBody.h"
#include "feeds/TransferControl.h"
#include "platform/DebugOutput.h"
#include "platform/InternetHandle.h"
#include "platform/WideText.h"

namespace {

constexpr DWORD ReadChunk = 2048;

// The platform follows no redirect, and the user's browsing state (cookies,
// cache) takes no part in a feed request.
constexpr DWORD OpenFlags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_COOKIES |
                            INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD;

// Empties CurrentTransfer on every way out, closing the handle unless the one
// who gave the transfer up took it first.
struct TransferRelease {
    InternetHandleSlot& slot;
    ~TransferRelease() { slot.Close(); }
};

void SetTimeout(HINTERNET root, DWORD option, DWORD milliseconds) {
    InternetSetOptionW(root, option, &milliseconds, sizeof milliseconds);
}

INTERNET_SCHEME SchemeOf(const std::wstring& url) {
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof parts;
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) return INTERNET_SCHEME_UNKNOWN;
    return parts.nScheme;
}

// Redirects go to http and https only, and never from https down to http,
// where anyone on the path could answer in the server's name.
bool MayRedirect(const std::wstring& from, const std::wstring& to) {
    const INTERNET_SCHEME target = SchemeOf(to);
    if (target == INTERNET_SCHEME_HTTPS) return true;
    return target == INTERNET_SCHEME_HTTP && SchemeOf(from) != INTERNET_SCHEME_HTTPS;
}

enum class Answer { Body, Redirect, Refused };

// A redirect answer gives the absolute URL it points to in next.
Answer Examine(HINTERNET handle, const std::wstring& current, std::wstring& next) {
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return Answer::Body;  // not HTTP: the body is all there is
    if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return Answer::Body;
    wchar_t location[INTERNET_MAX_URL_LENGTH];
    size = sizeof location;
    if (!HttpQueryInfoW(handle, HTTP_QUERY_LOCATION, location, &size, nullptr))
        // A redirect that names no target is answered by its own body; one
        // whose target does not fit a URL goes nowhere.
        return GetLastError() == ERROR_HTTP_HEADER_NOT_FOUND ? Answer::Body : Answer::Refused;
    wchar_t combined[INTERNET_MAX_URL_LENGTH];
    DWORD length = INTERNET_MAX_URL_LENGTH;
    if (!InternetCombineUrlW(current.c_str(), location, combined, &length, 0)) return Answer::Refused;
    next.assign(combined, length);
    return MayRedirect(current, next) ? Answer::Redirect : Answer::Refused;
}

void Report(TransferControl& control, const char* text) {
    if (!control.StopRequested()) DebugOutputNarrow(text);
}

}  // namespace

std::optional<FeedBody> FetchBody(TransferControl& control, const std::u16string& url, const DownloadLimits& limits) {
    const InternetHandle root(InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        if (!control.StopRequested()) DebugOutputWide(L"InternetOpenA failed\n");
        return std::nullopt;
    }
    SetTimeout(root.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, FeedConnectTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_SEND_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    InternetHandleSlot& transfer = control.CurrentTransfer();
    transfer.Close();
    TransferRelease release{transfer};

    std::wstring current(AsWide(url));
    HINTERNET handle = nullptr;
    unsigned redirects = 0;
    for (;; ++redirects) {
        handle = nullptr;
        if (!control.Blocking([&] { handle = InternetOpenUrlW(root.Get(), current.c_str(), nullptr, 0, OpenFlags, 0); }))
            return std::nullopt;
        if (!handle) {
            Report(control, "InternetConnectA failed\n");
            return std::nullopt;
        }
        transfer.Store(InternetHandle(handle));
        if (control.StopRequested()) return std::nullopt;
        std::wstring next;
        const Answer answer = Examine(handle, current, next);
        if (answer == Answer::Body) break;
        if (answer == Answer::Refused || redirects == limits.maxRedirects) {
            Report(control, "InternetConnectA failed\n");
            return std::nullopt;
        }
        transfer.Close();
        current = std::move(next);
    }

    FeedBody body;
    unsigned char chunk[ReadChunk];
    for (;;) {
        DWORD count = 0;
        BOOL read = FALSE;
        // The handle is read through the local copy: once the one who gave the
        // transfer up has closed it, the read fails at once.
        if (!control.Blocking([&] { read = InternetReadFile(handle, chunk, ReadChunk, &count); })) break;
        if (!read) {
            Report(control, "InternetReadFile failed\n");
            return std::nullopt;
        }
        if (count == 0 || control.StopRequested()) break;
        if (count > limits.maxBodyLength - body.Length()) {
            Report(control, "InternetReadFile failed\n");
            return std::nullopt;
        }
        body.Append(chunk, count);
    }
    if (control.StopRequested() || body.Length() == 0) return std::nullopt;
    body.SetOrigin(std::u16string(AsUtf16(current)), redirects);
    return body;
}

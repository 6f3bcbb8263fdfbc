#include "feeds/transfer/FetchBody.h"
#include "feeds/rules/FeedRequest.h"
#include "feeds/transfer/TransferControl.h"
#include "feeds/outcome/TransferErrorOutcome.h"
#include "feeds/store/AddressParts.h"
#include "feeds/transfer/FeedFailureLog.h"
#include "platform/InternetHandle.h"
#include "platform/WideText.h"

namespace {

constexpr DWORD ReadChunk = 2048;
// ERROR_INTERNET_DECODING_FAILED: a compressed body could not be decoded.
constexpr DWORD DecodingFailed = 12175;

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
    return MayFollow(AsUtf16(current), AsUtf16(next)) ? Answer::Redirect : Answer::Refused;
}

// A header of the answer by its name, when it is plain ASCII and short
// enough to keep; else empty.
std::string HeaderValue(HINTERNET handle, const wchar_t* name) {
    wchar_t value[MaxValidatorLength + 1];
    wcsncpy(value, name, MaxValidatorLength);
    value[MaxValidatorLength] = L'\0';
    DWORD size = sizeof value - sizeof(wchar_t);
    if (!HttpQueryInfoW(handle, HTTP_QUERY_CUSTOM, value, &size, nullptr)) return {};
    std::string text;
    for (DWORD i = 0; i < size / sizeof(wchar_t); ++i) {
        if (value[i] > 0x7E) return {};
        text += static_cast<char>(value[i]);
    }
    return text;
}

unsigned StatusOf(HINTERNET handle) {
    DWORD status = 0, size = sizeof status;
    if (!HttpQueryInfoW(handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr)) return 0;
    return status;
}

// Opens the address as the one reading of it says: credentials go to the
// server through the connection, never as part of an address the platform
// reads again (it would read a user part holding '?' or '#' as a host, and
// one missing a password crashed Wine's answer to a challenge). An address
// without credentials is opened as it is. On failure, failed names the call
// that failed, whose error is the last one.
HINTERNET OpenAddress(HINTERNET root, const std::wstring& url, const std::wstring& headers, InternetHandle& connection,
                      const char*& failed) {
    const std::u16string address(AsUtf16(url));
    const AddressParts parts = SplitAddress(address);
    const std::u16string scheme = parts.Scheme();
    if (!parts.userInfo || (scheme != u"http" && scheme != u"https")) {
        const std::wstring shown(AsWide(ShownAddress(address)));
        failed = "InternetOpenUrlW";
        return InternetOpenUrlW(root, shown.c_str(), headers.c_str(), static_cast<DWORD>(headers.size()), OpenFlags, 0);
    }
    std::u16string plain = scheme + u"://";
    plain += parts.rest.substr(0, parts.rest.find(u'#'));
    const std::wstring target(AsWide(plain));
    wchar_t host[INTERNET_MAX_HOST_NAME_LENGTH + 1];
    URL_COMPONENTSW cracked{};
    cracked.dwStructSize = sizeof cracked;
    cracked.lpszHostName = host;
    cracked.dwHostNameLength = INTERNET_MAX_HOST_NAME_LENGTH + 1;
    cracked.dwUrlPathLength = 1;  // pointers into target
    cracked.dwExtraInfoLength = 1;
    failed = "InternetCrackUrlW";
    if (!InternetCrackUrlW(target.c_str(), static_cast<DWORD>(target.size()), 0, &cracked)) return nullptr;
    const std::wstring user(AsWide(parts.UserName())), password(AsWide(parts.Password()));
    failed = "InternetConnectW";
    connection = InternetHandle(InternetConnectW(root, host, cracked.nPort, user.c_str(), password.c_str(),
                                                 INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return nullptr;
    std::wstring object(cracked.lpszUrlPath ? cracked.lpszUrlPath : L"");
    if (cracked.lpszExtraInfo) object.append(cracked.lpszExtraInfo, cracked.dwExtraInfoLength);
    if (object.empty() || object[0] != L'/') object.insert(0, 1, L'/');
    const DWORD secure = scheme == u"https" ? INTERNET_FLAG_SECURE : 0;
    failed = "HttpOpenRequestW";
    InternetHandle request(
        HttpOpenRequestW(connection.Get(), L"GET", object.c_str(), nullptr, nullptr, nullptr, OpenFlags | secure, 0));
    if (!request) return nullptr;
    failed = "HttpSendRequestW";
    if (!HttpSendRequestW(request.Get(), headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0)) {
        const DWORD error = GetLastError();  // the caller tells why
        request = InternetHandle();
        SetLastError(error);
        return nullptr;
    }
    return request.Release();
}

// A failure that a stop caused is none.
void Report(TransferControl& control, std::string_view what, const char* call = nullptr, uint32_t error = 0) {
    if (!control.StopRequested()) LogFeedFailure(what, call, error);
}

// One request, its redirects followed. undecodedDeflate is set, and nothing
// reported, when a body that deflate was welcome for could not be decoded:
// some decoders (Wine's) take "deflate" for the bare compressed data only,
// some servers send it in the zlib format, as HTTP names it. The platform
// hides the answer's encoding, so any failed decoding counts.
FeedAnswer Request(TransferControl& control, HINTERNET root, const std::u16string& url,
                   const FeedValidators& validators, bool welcomeDeflate, const DownloadLimits& limits,
                   bool& undecodedDeflate) {
    FeedAnswer answer;
    const std::string requestHeaders = FeedRequestHeaders(validators, welcomeDeflate);  // ASCII
    const std::wstring headers(requestHeaders.begin(), requestHeaders.end());
    InternetHandleSlot& transfer = control.CurrentTransfer();
    transfer.Close();
    // Outlives the request opened through it.
    InternetHandle connection;
    TransferRelease release{transfer};

    std::wstring current(AsWide(url));
    HINTERNET handle = nullptr;
    const char* failed = "InternetOpenUrlW";
    unsigned redirects = 0;
    for (;; ++redirects) {
        handle = nullptr;
        if (!control.Blocking([&] {
                handle = OpenAddress(root, current, headers, connection, failed);
            }))
            return answer;
        if (!handle) {
            const DWORD error = GetLastError();
            answer.outcome = TransferErrorOutcome(error);
            Report(control, "feed not opened", failed, error);
            return answer;
        }
        transfer.Store(InternetHandle(handle));
        if (control.StopRequested()) return answer;
        std::wstring next;
        const Answer step = Examine(handle, current, next);
        if (step == Answer::Body) break;
        if (step == Answer::Refused || redirects == limits.maxRedirects) {
            answer.outcome = FeedOutcome::Of(step == Answer::Refused ? FeedOutcomeKind::RefusedRedirect
                                                                     : FeedOutcomeKind::TooManyRedirects);
            Report(control, step == Answer::Refused ? "feed not opened: redirected to a refused address"
                                                    : "feed not opened: redirected too often");
            return answer;
        }
        transfer.Close();
        current = std::move(next);
    }

    answer.status = StatusOf(handle);
    if (answer.status >= 200 && answer.status < 300) {
        answer.validators.etag = HeaderValue(handle, L"ETag");
        answer.validators.lastModified = HeaderValue(handle, L"Last-Modified");
    }
    if (answer.status == 304) return answer;
    if (answer.status == 429 || answer.status == 503) {
        answer.retryAfter = HeaderValue(handle, L"Retry-After");
        if (!answer.retryAfter.empty()) return answer;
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
            const DWORD error = GetLastError();
            if (welcomeDeflate && error == DecodingFailed) {
                undecodedDeflate = true;
            } else {
                const FeedOutcome lost = TransferErrorOutcome(error);
                answer.outcome =
                    lost.kind == FeedOutcomeKind::TransferFailed ? FeedOutcome::Of(FeedOutcomeKind::ConnectionLost) : lost;
                Report(control, "feed read broke off", "InternetReadFile", error);
            }
            return answer;
        }
        if (count == 0 || control.StopRequested()) break;
        if (count > limits.maxBodyLength - body.Length()) {
            answer.outcome = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
            Report(control, "feed dropped: its body passed the bound of its size");
            return answer;
        }
        body.Append(chunk, count);
    }
    if (control.StopRequested()) return answer;
    if (body.Length() == 0) {
        answer.outcome = FeedOutcome::Of(FeedOutcomeKind::EmptyAnswer);
        return answer;
    }
    body.SetOrigin(std::u16string(AsUtf16(current)), redirects);
    body.SetContentType(HeaderValue(handle, L"Content-Type"));
    answer.body = std::move(body);
    return answer;
}

}  // namespace

FeedAnswer FetchBody(TransferControl& control, const std::u16string& url, const FeedValidators& validators,
                     const DownloadLimits& limits) {
    const InternetHandle root(
        InternetOpenW(AsWide(FeedUserAgent()).data(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!root) {
        FeedAnswer answer;
        const DWORD error = GetLastError();
        answer.outcome = TransferErrorOutcome(error);
        Report(control, "no internet session for a feed", "InternetOpenW", error);
        return answer;
    }
    // The platform decodes gzip and deflate; what is read, and counted
    // against the body's bound, is the decoded body.
    BOOL decoding = TRUE;
    InternetSetOptionW(root.Get(), INTERNET_OPTION_HTTP_DECODING, &decoding, sizeof decoding);
    SetTimeout(root.Get(), INTERNET_OPTION_CONNECT_TIMEOUT, FeedConnectTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_SEND_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    SetTimeout(root.Get(), INTERNET_OPTION_RECEIVE_TIMEOUT, FeedReceiveTimeoutMilliseconds);
    bool undecodedDeflate = false;
    FeedAnswer answer = Request(control, root.Get(), url, validators, true, limits, undecodedDeflate);
    // A deflate body that the platform could not decode is asked for once
    // more, without deflate.
    if (undecodedDeflate && !control.StopRequested())
        answer = Request(control, root.Get(), url, validators, false, limits, undecodedDeflate);
    return answer;
}

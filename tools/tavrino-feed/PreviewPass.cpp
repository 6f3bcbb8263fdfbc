#include "tools/tavrino-feed/PreviewPass.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/worker/PassClock.h"
#include "feeds/worker/WorkerControl.h"
#include "feeds/store/AddressParts.h"
#include "kit/MessageWindow.h"
#include "platform/UniqueHandle.h"
#include "platform/WideText.h"
#include "settings/DefaultFeedUrl.h"
#include "ticker/TickerNotices.h"
#include "text/Utf8Text.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

void ToStandardError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// The debug texts of the pass go to standard error: a vectored handler takes
// what OutputDebugString raises and lets the call return.
constexpr DWORD DebugPrintWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C, newer Windows only

LONG CALLBACK MirrorDebugText(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    const auto length = static_cast<size_t>(record->ExceptionInformation[0]);
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C) {
        std::string text(reinterpret_cast<const char*>(record->ExceptionInformation[1]), length);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        ToStandardError(text);
    } else if (record->ExceptionCode == DebugPrintWide) {
        std::u16string text(AsUtf16(reinterpret_cast<const wchar_t*>(record->ExceptionInformation[1])), length);
        while (!text.empty() && text.back() == u'\0') text.pop_back();
        ToStandardError(ToUtf8(text));
    } else {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

// A scheme such as http:// or https:// makes an argument a URL; anything
// else is a file path.
bool IsUrl(std::u16string_view source) {
    const size_t colon = source.find(u"://");
    if (colon == std::u16string_view::npos || colon == 0 || !std::iswalpha(source[0])) return false;
    for (char16_t c : source.substr(0, colon))
        if (!std::iswalnum(c) && c != u'+' && c != u'-' && c != u'.') return false;
    return true;
}

std::optional<FeedBody> ReadFeedFile(const std::u16string& path) {
    UniqueHandle file(CreateFileW(AsWide(path.c_str()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::nullopt;
    FeedBody body;
    unsigned char chunk[65536];
    DWORD count = 0;
    while (ReadFile(file.Get(), chunk, sizeof chunk, &count, nullptr) && count > 0) {
        if (count > MaxFeedBodyLength - body.Length()) return std::nullopt;
        body.Append(chunk, count);
    }
    if (body.Length() == 0) return std::nullopt;
    return body;
}

// The standard steps of a pass, with two changes: the feed list names each
// source by the index of its address (so that no path can be taken apart by
// the list format, and a source given twice is one feed, fetched once a pass
// as the control fetches it), and a source that is a file is read from disk.
class PreviewOperations final : public FeedOperations {
public:
    explicit PreviewOperations(const std::vector<std::u16string>& arguments) {
        for (const std::u16string& argument : arguments) {
            const auto known = std::find(sources_.begin(), sources_.end(), argument);
            places_.push_back(static_cast<size_t>(known - sources_.begin()));
            if (known == sources_.end()) sources_.push_back(argument);
        }
    }

    std::u16string FeedList() const {
        std::u16string list;
        for (const size_t place : places_) {
            const std::string index = std::to_string(place);
            list += std::u16string(index.begin(), index.end()) + u" URL ";
        }
        return list;
    }

    // The list names a source by its index; a page's feed link comes as the address itself.
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        const bool indexed = !url.empty() && std::all_of(url.begin(), url.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
        const std::u16string& source = indexed ? sources_[std::stoul(std::string(url.begin(), url.end()))] : url;
        reading_ = ShownAddress(source);
        FeedAnswer answer;
        if (!indexed || IsUrl(source)) {
            answer = real_->Fetch(control, source, query);
        } else {
            answer.body = ReadFeedFile(source);
            if (!answer.body) answer.outcome = FeedOutcome::Of(FeedOutcomeKind::FileNotReadable);
        }
        Reported(answer);
        return answer;
    }
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        FeedReading reading = real_->Read(control, document, std::move(body), url, messages);
        Report(reading_ + u": " + Describe(reading));
        const bool leads = reading.format == FeedFormat::HtmlPage && !reading.feedLink.empty();
        if (reading.messages == 0 && !leads) Report(u"no messages in " + reading_);
        return reading;
    }

    // After the last pass, one line a source on standard error,
    // "tavrino-feed: <source>: <outcome>", the source without credentials;
    // true when any source gave a message.
    bool ReportOutcomes(const std::vector<FeedStatus>& statuses) const {
        for (size_t i = 0; i < statuses.size() && i < places_.size(); ++i)
            Report(ShownAddress(sources_[places_[i]]) + u": " + statuses[i].OutcomeText());
        return std::any_of(statuses.begin(), statuses.end(), [](const FeedStatus& s) { return s.messageCount > 0; });
    }

private:
    void Reported(const FeedAnswer& answer) const {
        if (answer.status == 304) Report(u"not changed since the last pass: " + reading_);
        else if (answer.status == 429 || answer.status == 503) Report(u"asked to wait: " + reading_);
        else if (!answer.body) Report(u"nothing read from " + reading_);
    }

    // The format found, and for a page where its feed link leads.
    static std::u16string Describe(const FeedReading& reading) {
        std::u16string text(FeedFormatName(reading.format));
        if (reading.format == FeedFormat::HtmlPage)
            text += reading.feedLink.empty() ? u", no feed link found" : u", feed link " + ShownAddress(reading.feedLink);
        if (reading.malformed) {
            const std::string at = std::to_string(reading.errorAt.line) + ", column " +
                                   std::to_string(reading.errorAt.column);
            text += u", not well-formed at line " + std::u16string(at.begin(), at.end());
        }
        return text;
    }

    void Report(std::u16string_view what) const { ToStandardError("tavrino-feed: " + ToUtf8(what) + "\n"); }

    std::vector<std::u16string> sources_;  // each address once
    std::vector<size_t> places_;           // the source of each argument
    const std::shared_ptr<FeedOperations> real_ = StandardFeedOperations();
    std::u16string reading_;  // the source or feed link being read, as it may be shown
};

// Passes one after another: no wait between them until the last has
// ended, then a wait for the reader's stop. A server's request to wait is
// measured on the system's clock.
class BackToBackPasses final : public PassClock {
public:
    explicit BackToBackPasses(unsigned passes) : left_(passes) {}
    int64_t Now() override { return SystemPassClock()->Now(); }
    void WaitBetweenPasses(HANDLE stopEvent, HANDLE, const std::function<int32_t()>&) override {
        if (left_ > 1) {
            --left_;
            return;
        }
        WaitForSingleObject(stopEvent, INFINITE);
    }

private:
    unsigned left_;
};

// The count of "--passes N", or 0 when the text is not one.
unsigned PassCount(const wchar_t* text) {
    wchar_t* end = nullptr;
    const unsigned long count = std::wcstoul(text, &end, 10);
    return *text >= L'0' && *text <= L'9' && end && *end == L'\0' && count >= 1 && count <= 1000
               ? static_cast<unsigned>(count)
               : 0;
}

struct ComInitialisation {
    ComInitialisation() : result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComInitialisation() {
        if (SUCCEEDED(result)) CoUninitialize();
    }
    HRESULT result;
};

}  // namespace

int RunPreviewPass(int argc, wchar_t** argv) {
    std::vector<std::u16string> sources;
    unsigned passes = 1;
    int first = 1;
    if (argc >= 3 && std::wcscmp(argv[1], L"--passes") == 0) {
        passes = PassCount(argv[2]);
        first = 3;
    }
    for (int i = first; passes > 0 && i < argc; ++i) {
        const std::u16string argument = AsUtf16(argv[i]);
        sources.push_back(argument == u"--default" ? DefaultFeedUrl() : argument);
    }
    if (sources.empty()) {
        ToStandardError("usage: tavrino-feed [--passes N] URL|FILE|--default ...\n"
                        "       tavrino-feed --clean < text\n");
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    void* mirror = AddVectoredExceptionHandler(1, MirrorDebugText);
    int status = 1;
    {
        ComInitialisation com;
        // The worker's notice after each pass arrives through a message-only
        // window on this thread; the last pass's ends the loop.
        MessageWindow window;
        unsigned passesLeft = passes;
        const bool created = window.Create([&passesLeft](UINT message, WPARAM, LPARAM, LRESULT& result) {
            if (message != WM_TICKER_NEXT) return false;
            if (--passesLeft == 0) PostQuitMessage(0);
            result = 0;
            return true;
        });
        if (created) {
            auto operations = std::make_shared<PreviewOperations>(sources);
            FeedReader reader(window.Handle(), WM_TICKER_NEXT, operations, std::make_shared<BackToBackPasses>(passes));
            reader.SetRefreshPeriod(-1);  // the wait after the last pass lasts until the reader goes
            reader.Restart(operations->FeedList());
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            std::string lines;
            for (size_t i = reader.Store().Size(); i > 0; --i) {
                const FeedMessage item = reader.NextMessage();
                // What the strip shows for feeds that failed is told on standard error instead.
                if (!item.Placeholder) lines += ToUtf8(item.Link.View()) + '\t' + ToUtf8(item.Text.View()) + '\n';
            }
            std::fwrite(lines.data(), 1, lines.size(), stdout);
            std::fflush(stdout);
            status = operations->ReportOutcomes(reader.FeedStatuses()) ? 0 : 1;
        }
    }
    RemoveVectoredExceptionHandler(mirror);
    return status;
}

#include "tools/tavrino-feed/PreviewPass.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/worker/PassClock.h"
#include "feeds/worker/WorkerControl.h"
#include "feeds/store/AddressParts.h"
#include "kit/MessageWindow.h"
#include "platform/UniqueHandle.h"
#include "platform/WideText.h"
#include "settings/DefaultFeedUrl.h"
#include "settings/TickerOptions.h"
#include "ticker/ComposedText.h"
#include "ticker/TickerNotices.h"
#include "text/Utf8Text.h"
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <optional>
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
// A decimal number from least to most, else nothing.
std::optional<unsigned long> Count(const wchar_t* text, unsigned long least, unsigned long most) {
    wchar_t* end = nullptr;
    const unsigned long count = std::wcstoul(text, &end, 10);
    if (*text < L'0' || *text > L'9' || !end || *end != L'\0' || count < least || count > most) return std::nullopt;
    return count;
}

// What the strip would take, and how it reads each message.
struct PreviewOptions {
    unsigned passes = 1;
    TickerOptions ticker;
};

// The options before the sources; false for an option that is not known or lacks its value.
bool ReadOptions(int argc, wchar_t** argv, int& next, PreviewOptions& options) {
    for (; next < argc; ++next) {
        const std::wstring_view name = argv[next];
        if (name.size() < 2 || name.substr(0, 2) != L"--" || name == L"--default") return true;
        const wchar_t* value = next + 1 < argc ? argv[next + 1] : nullptr;
        std::optional<unsigned long> number;
        if (name == L"--source-and-age") {
            options.ticker.SourceAndAge = true;
            continue;
        }
        if (name == L"--newest-first") {
            options.ticker.NewestFirst = true;
            continue;
        }
        if (value == nullptr) return false;
        ++next;
        const std::wstring_view text = value;
        if (name == L"--shows") {
            if (text == L"description") options.ticker.Shows = MessageShows::Description;
            else if (text == L"headline") options.ticker.Shows = MessageShows::Headline;
            else if (text == L"both") options.ticker.Shows = MessageShows::HeadlineAndDescription;
            else return false;
        } else if (name == L"--passes" && (number = Count(value, 1, 1000))) {
            options.passes = static_cast<unsigned>(*number);
        } else if (name == L"--run-per-feed" && (number = Count(value, 1, MaxRunPerFeed))) {
            options.ticker.RunPerFeed = static_cast<int32_t>(*number);
        } else if (name == L"--max-age-days" && (number = Count(value, 0, MaxAgeDaysLimit))) {
            options.ticker.MaxAgeDays = static_cast<int32_t>(*number);
        } else {
            return false;
        }
    }
    return true;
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
    PreviewOptions options;
    int first = 1;
    const bool known = ReadOptions(argc, argv, first, options);
    for (int i = first; known && i < argc; ++i) {
        const std::u16string argument = AsUtf16(argv[i]);
        sources.push_back(argument == u"--default" ? DefaultFeedUrl() : argument);
    }
    if (sources.empty()) {
        ToStandardError("usage: tavrino-feed [--passes N] [--shows description|headline|both] [--source-and-age]\n"
                        "                    [--newest-first] [--run-per-feed N] [--max-age-days D] URL|FILE|--default ...\n"
                        "       tavrino-feed --clean < text\n");
        return 2;
    }
    const unsigned passes = options.passes;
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
            const TickerOptions& ticker = options.ticker;
            RoundRules rules;
            rules.titleOnlyShown = ticker.Shows != MessageShows::Description;
            rules.newestFirst = ticker.NewestFirst;
            rules.runPerFeed = static_cast<uint32_t>(ticker.RunPerFeed);
            rules.maxAgeDays = static_cast<uint32_t>(ticker.MaxAgeDays);
            reader.TitleOnlyShown = rules.titleOnlyShown;
            reader.Store().SetRules(rules);
            reader.Restart(operations->FeedList());
            MSG message;
            while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
            std::string lines;
            // As the strip takes them: one round, each message read when it is taken.
            const ShowRules show{ticker.Shows, ticker.SourceAndAge};
            const int64_t now = SystemPassClock()->Now();
            for (size_t i = reader.Store().Size(); i > 0; --i) {
                const MessageStore::Taken taken = reader.Store().Take(now);
                const FeedMessage& item = taken.message;
                // What the strip shows for feeds that failed is told on standard error instead.
                if (!item.Placeholder)
                    lines += ToUtf8(item.Link.View()) + '\t' + ToUtf8(ComposedText(item, show, now, 0).View()) + '\n';
                if (taken.endsRound) break;
            }
            std::fwrite(lines.data(), 1, lines.size(), stdout);
            std::fflush(stdout);
            status = operations->ReportOutcomes(reader.FeedStatuses()) ? 0 : 1;
        }
    }
    RemoveVectoredExceptionHandler(mirror);
    return status;
}

/*
 * Moves the gadget's feed list to and from OPML files and words the result for the person. An
 * import goes from the read file through a merge with the current list to SetFeeds; an export goes
 * from the control's list through WriteOpml to a whole-file replacement. Each step that can fail
 * returns at once with its own message, and Ok is set only after the last of them.
 */
#include "tools/tavrino-host/FeedListExchange.h"
#include "platform/WideText.h"
#include "settings/FeedList.h"
#include "settings/SettingsStream.h"
#include "tools/tavrino-host/OpmlFeeds.h"
#include "tools/tavrino-host/OpmlFile.h"
#include "tools/tavrino-host/WholeFile.h"

namespace {

// A few addresses named in full, the rest counted.
std::wstring Named(const std::vector<std::u16string>& addresses) {
    // Keeps the message readable: seven addresses give the first five in quotes and then "and 2
    // more", each cut to 200 UTF-16 units.
    constexpr size_t Shown = 5;
    std::wstring text;
    for (size_t i = 0; i < addresses.size() && i < Shown; ++i) {
        if (i > 0) text += L", ";
        text += L"'" + std::wstring(AsWide(std::u16string_view(addresses[i]).substr(0, 200))) + L"'";
    }
    if (addresses.size() > Shown) text += L" and " + std::to_wstring(addresses.size() - Shown) + L" more";
    return text;
}

std::wstring Feeds(size_t count) { return std::to_wstring(count) + (count == 1 ? L" feed" : L" feeds"); }

}  // namespace

ExchangeOutcome ImportFeeds(const HostedControl& control, const std::wstring& path, bool afterOwn) {
    return ImportFeeds(control, path, ReadOpmlFile(path), afterOwn);
}

ExchangeOutcome ImportFeeds(const HostedControl& control, const std::wstring& path, const OpmlRead& read, bool afterOwn) {
    ExchangeOutcome outcome;
    if (!read.Ok) {
        outcome.Message = path + L" " + read.Error + L"; the feed list is unchanged";
        return outcome;
    }
    std::vector<std::u16string> list;
    // Without afterOwn the control is not asked and the list stays empty, so the merge starts from
    // nothing and its result replaces the gadget's feeds.
    if (afterOwn && FAILED(control.Feeds(list))) {
        outcome.Message = L"the gadget did not tell its feed list; nothing was imported";
        return outcome;
    }
    // The one limit of the gadget, its page and its settings stream.
    const FeedImport merged = MergeFeedAddresses(list, read.Addresses, MaxFeedListUnits);
    if (merged.TooLong) {
        outcome.Message = L"the feed list would grow past what the settings hold with the new feeds of " + path +
                          L"; it is unchanged";
        return outcome;
    }
    // A file that adds nothing never reaches SetFeeds, even when it was meant to replace the list,
    // so the gadget keeps its feeds.
    if (!merged.Added.empty()) {
        if (FAILED(control.SetFeeds(merged.List))) {
            outcome.Message = L"the gadget did not take the new feed list; it is unchanged";
            return outcome;
        }
    }
    outcome.Ok = true;
    outcome.Message = merged.Added.empty() ? L"no new feeds in " + path
                                           : L"imported " + Feeds(merged.Added.size()) + L" from " + path;
    if (!merged.AlreadyListed.empty())
        outcome.Message += L"; " + Feeds(merged.AlreadyListed.size()) + L" already in the list";
    if (!merged.Refused.empty()) outcome.Message += L"; not addresses of feeds, left out: " + Named(merged.Refused);
    return outcome;
}

ExchangeOutcome ExportFeeds(const HostedControl& control, const std::wstring& path) {
    ExchangeOutcome outcome;
    std::vector<std::u16string> list;
    if (FAILED(control.Feeds(list))) {
        outcome.Message = L"the gadget did not tell its feed list; nothing was exported";
        return outcome;
    }
    std::vector<std::u16string> leftOut;
    const std::string document = WriteOpml(list, leftOut);
    std::wstring error;
    if (!WholeFile::Replace(path, reinterpret_cast<const unsigned char*>(document.data()), document.size(), error)) {
        outcome.Message = L"could not export the feeds to " + path + L": " + error;
        return outcome;
    }
    outcome.Ok = true;
    // The count is of what was written: twelve feeds with two left out are reported as ten.
    outcome.Message = L"exported " + Feeds(list.size() - leftOut.size()) + L" to " + path;
    if (!leftOut.empty()) outcome.Message += L"; left out, as XML cannot hold them: " + Named(leftOut);
    return outcome;
}

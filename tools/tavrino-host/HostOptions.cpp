/*
 * Reads the host's command line in one pass from left to right into HostOptions, and holds the
 * usage text. Each option that takes a value consumes the next argument, and the first fault ends
 * the pass with a message. Numbers go through one range-checked reader whose limits keep the later
 * casts to int and unsigned from losing anything. A repeated option replaces its earlier value,
 * except that the placement options may appear only once between them.
 */
#include "tools/tavrino-host/HostOptions.h"
#include <limits>

namespace {

// A whole decimal number within [lowest, highest], with an optional minus sign.
std::optional<long long> WholeNumber(std::u16string_view text, long long lowest, long long highest) {
    bool negative = false;
    if (!text.empty() && text.front() == u'-') {
        negative = true;
        text.remove_prefix(1);
    }
    // Twelve digits at most, leading zeros included, keep the sum below far under the limit of
    // long long. A lone minus sign leaves an empty text and is refused here.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    // For "-40" the loop gives 4, then 40, and the sign makes it -40 before the range is checked.
    if (negative) value = -value;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

std::vector<std::u16string> Words(std::u16string_view text) {
    std::vector<std::u16string> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
        const size_t start = i;
        while (i < text.size() && text[i] != u' ' && text[i] != u'\t') ++i;
        // Trailing blanks leave start at the end of the text, which must not add an empty word. "
        // a  b " gives "a" and "b"; a blank text gives an empty list.
        if (i > start) words.emplace_back(text.substr(start, i - start));
    }
    return words;
}

constexpr int CoordinateLimit = 1000000;

}  // namespace

HostOptionsResult ParseHostOptions(const std::vector<std::u16string>& arguments) {
    HostOptionsResult result;
    HostOptions& options = result.Options;
    // Returns a copy of the result with the message set. Options read before the fault stay in it,
    // so callers must ask Ok() first.
    const auto fail = [&](std::u16string message) {
        result.Error = std::move(message);
        return result;
    };
    // Shared by --top, --bottom and --at, so that even --top given twice is an error.
    bool placed = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::u16string& name = arguments[i];
        const bool takesValue = name == u"--feeds" || name == u"--width" || name == u"--at" || name == u"--settings" ||
                                name == u"--exit-after" || name == u"--screenshot" ||
                                name == u"--import" || name == u"--export";
        if (takesValue && i + 1 >= arguments.size()) return fail(name + u" needs a value");
        // The next argument is taken whatever it looks like: in "--feeds --top" the value is
        // "--top", and no docking is set.
        const std::u16string value = takesValue ? arguments[++i] : std::u16string();
        if (name == u"--help" || name == u"-h" || name == u"/?") {
            options.Help = true;
        } else if (name == u"--feeds") {
            // An empty value still sets the option, to an empty list, which differs from leaving
            // --feeds out.
            options.Feeds = Words(value);
        } else if (name == u"--width") {
            const auto width = WholeNumber(value, 1, CoordinateLimit);
            if (!width) return fail(u"--width takes a positive whole number of pixels, not '" + value + u"'");
            options.Width = static_cast<int>(*width);
        } else if (name == u"--top" || name == u"--bottom" || name == u"--at") {
            if (placed) return fail(u"--top, --bottom and --at exclude each other");
            placed = true;
            if (name == u"--top") {
                options.Dock = StripDock::Top;
            } else if (name == u"--bottom") {
                options.Dock = StripDock::Bottom;
            } else {
                // "10,-20" splits at index 2 into 10 and -20. Without a comma, x reads the whole
                // text and y stays empty, so the value is refused; "1,2,3" fails because "2,3" is
                // no number.
                const size_t comma = value.find(u',');
                const auto x = WholeNumber(std::u16string_view(value).substr(0, comma), -CoordinateLimit, CoordinateLimit);
                const auto y = comma == std::u16string::npos
                                   ? std::nullopt
                                   : WholeNumber(std::u16string_view(value).substr(comma + 1), -CoordinateLimit,
                                                 CoordinateLimit);
                if (!x || !y) return fail(u"--at takes X,Y in pixels, not '" + value + u"'");
                options.Dock = StripDock::Floating;
                options.X = static_cast<int>(*x);
                options.Y = static_cast<int>(*y);
            }
        } else if (name == u"--settings") {
            if (value.empty()) return fail(u"--settings needs a file name");
            options.SettingsPath = value;
        } else if (name == u"--exit-after") {
            // The upper bound, 2147483, leaves room for the caller to turn seconds into
            // milliseconds.
            const auto seconds = WholeNumber(value, 1, std::numeric_limits<int>::max() / 1000);
            if (!seconds) return fail(u"--exit-after takes a positive whole number of seconds, not '" + value + u"'");
            options.ExitAfterSeconds = static_cast<unsigned>(*seconds);
        } else if (name == u"--screenshot") {
            if (value.empty()) return fail(u"--screenshot needs a file name");
            options.ScreenshotPath = value;
        } else if (name == u"--import" || name == u"--export") {
            if (value.empty()) return fail(name + u" needs a file name");
            (name == u"--import" ? options.ImportPath : options.ExportPath) = value;
        } else {
            return fail(u"unknown argument '" + name + u"'");
        }
    }
    return result;
}

std::u16string HostUsage() {
    return u"usage: tavrino-host [options]\n"
           u"  --feeds \"URL URL ...\"  subscribe to these feeds (in this order)\n"
           u"  --width N              the strip's width in pixels\n"
           u"  --top | --bottom       dock along the top or the bottom of the work area\n"
           u"  --at X,Y               float with the strip's top left corner there\n"
           u"  --settings FILE        keep the settings in FILE instead of %APPDATA%\\Tavrino\\Tavrino.settings\n"
           u"  --exit-after SECONDS   save and exit after that time\n"
           u"  --screenshot FILE.png  write the strip's pixels to FILE.png just before exit\n"
           u"  --import FILE.opml     add the feeds of an OPML file to the list, save and exit\n"
           u"  --export FILE.opml     write the feed list as OPML (after --feeds and --import), save and exit\n"
           u"  --help                 this text\n";
}

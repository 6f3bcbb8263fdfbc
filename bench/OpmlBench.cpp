// An OPML import against the number of outlines it names: reading the file
// and merging its addresses into the list, up to a file far past the list's
// limit (200,000 outlines, 7 MB), which is refused once the limit is passed.
#include "settings/FeedList.h"
#include "tools/tavrino-host/OpmlFeeds.h"
#include "tools/tavrino-host/OpmlFile.h"
#include <windows.h>
#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

std::string Opml(int outlines) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\"><head><title>t</title></head><body>\n";
    for (int i = 0; i < outlines; ++i)
        text += "<outline type=\"rss\" text=\"f\" xmlUrl=\"http://feeds.example/" + std::to_string(i) + "\"/>\n";
    return text + "</body></opml>\n";
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    double first = 0;
    for (const int outlines : {10000, 25000, 50000, 100000, 200000}) {
        const std::string file = Opml(outlines);
        const auto start = Clock::now();
        const OpmlRead read = ReadOpmlBytes(reinterpret_cast<const unsigned char*>(file.data()), file.size());
        const auto parsed = Clock::now();
        const FeedImport merged = MergeFeedAddresses({}, read.Addresses, MaxFeedListUnits);
        const auto end = Clock::now();
        const double total = std::chrono::duration<double, std::milli>(end - start).count();
        const double merging = std::chrono::duration<double, std::milli>(end - parsed).count();
        if (first == 0) first = total;
        std::printf("opml-import-%d-outlines: %.1f ms\n", outlines, total);
        std::printf("opml-import-%d-outlines-merge: %.2f ms\n", outlines, merging);
        std::printf("opml-import-%d-outlines-per-outline-ratio-to-10000: %.2f x\n", outlines, total / first * 10000 / outlines);
        std::printf("opml-import-%d-outlines-refused: %s\n", outlines, merged.TooLong ? "yes" : "no");
    }
    CoUninitialize();
    return 0;
}

// The date reader on hostile text, under AddressSanitizer: no crash, no hang,
// and a date it reads lies within the years it reads and comes back the same
// when written out in RFC 3339 and in RFC 822 and read again.
#include "feeds/store/CivilTime.h"
#include "feeds/formats/FeedDate.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::u16string Widen(const char* text) {
    std::u16string wide;
    for (; *text; ++text) wide += static_cast<char16_t>(*text);
    return wide;
}

// Mostly the characters dates are made of, so that near-dates come up often.
std::u16string Text(FuzzedDataProvider& data) {
    static constexpr char16_t Alphabet[] = u"0123456789 ,:+-.()TZtzSatSunMonJanFebSepDecGMTESTPMAM\u00A0\u00E9";
    std::u16string text;
    while (data.remaining_bytes() > 0 && text.size() < 160) {
        if (data.ConsumeBool())
            text += Alphabet[data.ConsumeIntegralInRange<size_t>(0, std::size(Alphabet) - 2)];
        else
            text += data.ConsumeIntegral<char16_t>();
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::optional<int64_t> date = ReadFeedDate(Text(data));
    if (!date) return 0;
    const CivilTime time = CivilTimeOf(*date);
    // Zones move a date by less than a day over the ends of the years read.
    Check(time.year >= 0 && time.year <= 10000);
    if (time.year < 1 || time.year > 9999) return 0;
    static constexpr const char* Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const int64_t whole = *date - ((*date % 1000) + 1000) % 1000;
    char iso[64], mail[64];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02dZ", time.year, time.month, time.day, time.hour,
                  time.minute, time.second);
    std::snprintf(mail, sizeof mail, "%02d %s %04d %02d:%02d:%02d GMT", time.day, Months[time.month - 1], time.year,
                  time.hour, time.minute, time.second);
    Check(ReadFeedDate(Widen(iso)) == whole);
    Check(ReadFeedDate(Widen(mail)) == whole);
    return 0;
}

// Many installed tickers against one publisher, simulated natively with the
// reader's own scheduling rules: 100,000 tickers with the default period,
// started over a two-hour morning of log-ins, one server whose feed changes
// every hour. Today's behaviour (every pass a whole plain body, a request to
// wait not heeded) against the reader's (validators, compression, waits
// obeyed), in a plain run and in one where the server answers 429 with
// Retry-After: 600 for ten minutes. Peak hour: the most bytes that the
// server sent in one clock hour of the run.
//
// Sign-ins: the same tickers over the two-hour morning, each user signing
// in once and, at a random later moment of the morning, once again (a
// restart: an update, a reboot, a sign-out); each sign-in passes at once.
// Without the cache every sign-in's pass is a whole download; with it the
// reader at a sign-in knows what the last session learnt (the previous
// evening's version first, then the morning's) through the cache file's
// own bytes and rules, and asks with its validators, minding a wait the
// server asked for.
#include "feeds/cache/FeedCacheCodec.h"
#include "feeds/cache/FeedCacheRules.h"
#include "feeds/rules/FeedLedger.h"
#include "tests/support/Deflate.h"
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <queue>
#include <string>
#include <vector>

namespace {

constexpr int Tickers = 100000;
constexpr int64_t Second = 1000, Minute = 60 * Second, Hour = 60 * Minute;
constexpr int64_t DefaultPeriod = 30 * Minute;
constexpr int64_t Morning = 2 * Hour;  // log-ins spread over it
// The busy window of the second run, inside the morning's peak.
constexpr int64_t BusyFrom = 90 * Minute, BusyUntil = 100 * Minute;
constexpr int64_t RetryAfterSeconds = 600;
// Answer heads as a typical server sends them.
constexpr size_t HeadBytes = 250;

// The feed of one hour: 200 items.
std::string Feed(int64_t hour) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>News</title>";
    for (int item = 0; item < 200; ++item) {
        const std::string id = std::to_string(hour) + "-" + std::to_string(item);
        text += "<item><title>Headline " + id + "</title><link>http://127.0.0.1/news/" + id +
                "</link><description>&lt;p&gt;Story " + id +
                ": what happened this hour, with a few sentences of summary text as publishers write "
                "them.&lt;/p&gt;</description></item>";
    }
    return text + "</channel></rss>";
}

struct Figures {
    int64_t requests = 0;
    int64_t bytes = 0;
    int64_t peakPerSecond = 0;
    int64_t peakHourBytes = 0;
    int64_t whileAskedToWait = 0;
};

// One run: plain and gzip sizes of the feed, whether the tickers follow the
// reader's rules, whether the server has its busy window.
Figures Run(size_t plainBytes, size_t gzipBytes, bool polite, bool busy, int64_t period, int64_t span) {
    struct Ticker {
        FeedLedger ledger;
        int64_t askedToWaitUntil = 0;  // as the server told it
    };
    std::vector<Ticker> tickers(Tickers);
    const std::u16string url = u"http://127.0.0.1/news";
    const std::vector<std::u16string> list{url};
    // Next pass of each ticker, earliest first.
    using Pass = std::pair<int64_t, int>;
    std::priority_queue<Pass, std::vector<Pass>, std::greater<>> passes;
    uint64_t seed = 12345;
    for (int i = 0; i < Tickers; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        passes.push({static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(Morning)), i});
    }
    Figures figures;
    std::map<int64_t, int64_t> perSecond, perHour;
    while (!passes.empty() && passes.top().first < span) {
        const auto [now, index] = passes.top();
        passes.pop();
        passes.push({now + period, index});
        Ticker& ticker = tickers[static_cast<size_t>(index)];
        // The feed's version: it changes every hour.
        std::string etag(1, '"');
        etag.append(std::to_string(now / Hour)).push_back('"');
        FeedValidators sent;
        if (polite) {
            ticker.ledger.BeginPass(list);
            const FeedAsk ask = ticker.ledger.Ask(url, now);
            if (!ask.due) continue;
            sent = ask.validators;
        }
        ++figures.requests;
        ++perSecond[now / Second];
        if (now < ticker.askedToWaitUntil) ++figures.whileAskedToWait;
        unsigned status = 200;
        size_t bytes = HeadBytes;
        std::string retryAfter;
        if (busy && now >= BusyFrom && now < BusyUntil) {
            status = 429;
            retryAfter = std::to_string(RetryAfterSeconds);
            ticker.askedToWaitUntil = now + RetryAfterSeconds * Second;
        } else if (polite && sent.etag == etag) {
            status = 304;
        } else {
            bytes += polite ? gzipBytes : plainBytes;
        }
        figures.bytes += static_cast<int64_t>(bytes);
        perHour[now / Hour] += static_cast<int64_t>(bytes);
        if (polite) {
            FeedFetched fetched;
            fetched.asked = now;
            fetched.answer.status = status;
            fetched.answer.retryAfter = retryAfter;
            if (status == 200) {
                fetched.answer.validators.etag = etag;
                fetched.reading = FeedReading();
            }
            ticker.ledger.Settle(url, std::move(fetched), now);
        }
    }
    for (const auto& [second, count] : perSecond) figures.peakPerSecond = std::max(figures.peakPerSecond, count);
    for (const auto& [hour, bytes] : perHour) figures.peakHourBytes = std::max(figures.peakHourBytes, bytes);
    return figures;
}

struct SignInFigures {
    int64_t signIns = 0;
    int64_t signInRequests = 0;
    int64_t signInBytes = 0;
    int64_t signInWholeBodies = 0;
    int64_t signInWhileAskedToWait = 0;
    int64_t requests = 0;
    int64_t bytes = 0;
    size_t cacheFileBytes = 0;
};

// The morning's sign-ins with the reader's rules, with or without the cache,
// with or without the server's busy window.
SignInFigures SignIns(size_t gzipBytes, bool cached, bool busy) {
    struct Ticker {
        std::unique_ptr<FeedLedger> ledger;
        std::string cache;  // the bytes of the user's cache file
        int session = 0;
        int64_t askedToWaitUntil = 0;
    };
    const std::u16string url = u"http://127.0.0.1/news";
    const std::vector<std::u16string> list{url};
    std::vector<Ticker> tickers(Tickers);
    // Last evening's session learnt the day's last version.
    RememberedFeed evening;
    evening.url = url;
    evening.validators.etag = "\"-1\"";
    evening.learnt = evening.keptAt = evening.tried = -14 * Hour;
    const std::string eveningCache = EncodeFeedCache({evening});
    // Events: a sign-in (session -1) or a pass of a session.
    struct Event {
        int64_t at;
        int ticker;
        int session;
        bool operator>(const Event& other) const { return at > other.at; }
    };
    std::priority_queue<Event, std::vector<Event>, std::greater<>> events;
    uint64_t seed = 987654321;
    const auto random = [&](int64_t below) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int64_t>((seed >> 33) % static_cast<uint64_t>(below > 0 ? below : 1));
    };
    for (int i = 0; i < Tickers; ++i) {
        const int64_t first = random(Morning);
        events.push({first, i, -1});
        events.push({first + 1 + random(Morning - first), i, -1});
        tickers[static_cast<size_t>(i)].cache = cached ? eveningCache : std::string();
    }
    SignInFigures figures;
    while (!events.empty() && events.top().at < Morning + DefaultPeriod) {
        const Event event = events.top();
        events.pop();
        Ticker& ticker = tickers[static_cast<size_t>(event.ticker)];
        const int64_t now = event.at;
        const bool signIn = event.session < 0;
        if (signIn) {
            if (now >= Morning) continue;
            // A new process: nothing in memory but what the cache file gives.
            ticker.ledger = std::make_unique<FeedLedger>();
            if (cached) ticker.ledger->Remember(StillRemembered(DecodeFeedCache(ticker.cache).feeds, now));
            ++ticker.session;
            ++figures.signIns;
        } else if (event.session != ticker.session) {
            continue;  // a pass of a session that has ended
        }
        events.push({now + DefaultPeriod, event.ticker, ticker.session});
        std::string etag(1, '"');
        etag.append(std::to_string(now / Hour)).push_back('"');
        ticker.ledger->BeginPass(list);
        const FeedAsk ask = ticker.ledger->Ask(url, now);
        if (!ask.due) continue;
        ++figures.requests;
        if (signIn) {
            ++figures.signInRequests;
            figures.signInWhileAskedToWait += now < ticker.askedToWaitUntil;
        }
        FeedFetched fetched;
        fetched.asked = now;
        size_t bytes = HeadBytes;
        if (busy && now >= BusyFrom && now < BusyUntil) {
            fetched.answer.status = 429;
            fetched.answer.retryAfter = std::to_string(RetryAfterSeconds);
            ticker.askedToWaitUntil = now + RetryAfterSeconds * Second;
        } else if (ask.validators.etag == etag) {
            fetched.answer.status = 304;
        } else {
            fetched.answer.status = 200;
            fetched.answer.validators.etag = etag;
            fetched.reading = FeedReading();
            bytes += gzipBytes;
            if (signIn) ++figures.signInWholeBodies;
        }
        figures.bytes += static_cast<int64_t>(bytes);
        if (signIn) figures.signInBytes += static_cast<int64_t>(bytes);
        ticker.ledger->Settle(url, std::move(fetched), now);
        if (cached) {
            // What the worker does after each pass: merge into the file, and mark what it took.
            const std::vector<RememberedFeed> learnt = ticker.ledger->Unkept();
            ticker.cache = EncodeFeedCache(MergeRemembered(DecodeFeedCache(ticker.cache).feeds, learnt, now));
            ticker.ledger->Kept(learnt);
            figures.cacheFileBytes = std::max(figures.cacheFileBytes, ticker.cache.size());
        }
    }
    return figures;
}

// The cache file of one ticker whose feed is the morning's: its 200 messages as the reader keeps them.
size_t CacheFileOfOneFeed() {
    RememberedFeed feed;
    feed.url = u"http://127.0.0.1/news";
    feed.validators.etag = "\"0\"";
    for (int item = 0; item < 200; ++item) {
        const std::string id = "0-" + std::to_string(item);
        const std::string text = "Story " + id +
                                 ": what happened this hour, with a few sentences of summary text as publishers write them.";
        FeedMessage message{SharedText(u"http://127.0.0.1/news/" + std::u16string(id.begin(), id.end())),
                            SharedText(std::u16string(text.begin(), text.end()))};
        message.Headline = SharedText(u"Headline " + std::u16string(id.begin(), id.end()));
        message.Source = SharedText(u"News");
        feed.kept.push_back(std::move(message));
    }
    return EncodeFeedCache({feed}).size();
}

void Print(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

double Ratio(int64_t a, int64_t b) { return b == 0 ? 0.0 : static_cast<double>(a) / static_cast<double>(b); }

}  // namespace

int main() {
    const std::string feed = Feed(0);
    const size_t plain = feed.size(), gzip = GzipBytes(feed).size();
    Print("fleet_feed_plain", static_cast<double>(plain), "bytes");
    Print("fleet_feed_gzip", static_cast<double>(gzip), "bytes");
    // The default period over five hours; again with the busy window; and
    // with the busy window for tickers whose users chose one minute, which
    // today's reader asks again within the wait.
    struct Scenario {
        const char* name;
        bool busy;
        int64_t period, span;
    };
    for (const Scenario& scenario : {Scenario{"fleet_", false, DefaultPeriod, 5 * Hour},
                                     Scenario{"fleet_busy_", true, DefaultPeriod, 5 * Hour},
                                     Scenario{"fleet_busy_one_minute_", true, Minute, BusyUntil + 20 * Minute}}) {
        const Figures today = Run(plain, gzip, false, scenario.busy, scenario.period, scenario.span);
        const Figures reader = Run(plain, gzip, true, scenario.busy, scenario.period, scenario.span);
        const std::string run = scenario.name;
        auto print = [&](const char* name, double value, const char* unit) { Print((run + name).c_str(), value, unit); };
        print("requests_today", static_cast<double>(today.requests), "requests");
        print("requests_now", static_cast<double>(reader.requests), "requests");
        print("peak_requests_per_second_today", static_cast<double>(today.peakPerSecond), "requests/s");
        print("peak_requests_per_second_now", static_cast<double>(reader.peakPerSecond), "requests/s");
        print("peak_hour_today", static_cast<double>(today.peakHourBytes) / (1 << 20), "MiB/h");
        print("peak_hour_now", static_cast<double>(reader.peakHourBytes) / (1 << 20), "MiB/h");
        print("bytes_today_vs_now", Ratio(today.bytes, reader.bytes), "ratio");
        print("requests_while_asked_to_wait_today", static_cast<double>(today.whileAskedToWait), "requests");
        print("requests_while_asked_to_wait_now", static_cast<double>(reader.whileAskedToWait), "requests");
    }
    // Sign-ins over the morning, with and without the cache, plain and with the busy window.
    for (const bool busy : {false, true}) {
        const SignInFigures without = SignIns(gzip, false, busy);
        const SignInFigures with = SignIns(gzip, true, busy);
        const std::string run = busy ? "fleet_signin_busy_" : "fleet_signin_";
        auto print = [&](const char* name, double value, const char* unit) { Print((run + name).c_str(), value, unit); };
        print("sign_ins", static_cast<double>(with.signIns), "sign-ins");
        print("requests_without_cache", static_cast<double>(without.signInRequests), "requests");
        print("requests_with_cache", static_cast<double>(with.signInRequests), "requests");
        print("whole_bodies_without_cache", static_cast<double>(without.signInWholeBodies), "downloads");
        print("whole_bodies_with_cache", static_cast<double>(with.signInWholeBodies), "downloads");
        print("bytes_without_cache", static_cast<double>(without.signInBytes) / (1 << 20), "MiB");
        print("bytes_with_cache", static_cast<double>(with.signInBytes) / (1 << 20), "MiB");
        print("bytes_without_vs_with_cache", Ratio(without.signInBytes, with.signInBytes), "ratio");
        print("requests_while_asked_to_wait_without_cache", static_cast<double>(without.signInWhileAskedToWait),
              "requests");
        print("requests_while_asked_to_wait_with_cache", static_cast<double>(with.signInWhileAskedToWait), "requests");
        print("morning_requests_without_cache", static_cast<double>(without.requests), "requests");
        print("morning_requests_with_cache", static_cast<double>(with.requests), "requests");
        print("morning_bytes_without_cache", static_cast<double>(without.bytes) / (1 << 20), "MiB");
        print("morning_bytes_with_cache", static_cast<double>(with.bytes) / (1 << 20), "MiB");
    }
    Print("fleet_cache_file_one_feed_of_200_items", static_cast<double>(CacheFileOfOneFeed()), "bytes");
    return 0;
}

/*
 * Turns the remembered feeds into one string of bytes and back. The layout is a mark, a version, a
 * feed count, the entries and a checksum over all that precedes it. Put and Get walk the fields of
 * an entry in the same order, through a Writer that appends and a Reader that notes any read past
 * the end. Decoding checks the frame first, then the entries, then the checksum, and gives either
 * all the feeds or a fault with none.
 */
#include "feeds/cache/FeedCacheCodec.h"
#include <algorithm>
#include <cstring>

namespace {

// The line-end bytes are part of the mark, so a copy whose line ends were converted no longer
// matches it.
constexpr char Mark[8] = {'T', 'v', 'F', 'C', '\r', '\n', '\x1a', '\n'};
constexpr uint8_t TitleOnlyFlag = 1, TextIsDescriptionFlag = 2, KnownFlags = TitleOnlyFlag | TextIsDescriptionFlag;
// Get refuses a kind above this one, so a kind added after it in the enumeration needs this
// constant moved, or its entries make the whole file count as damaged.
constexpr uint8_t LastKind = static_cast<uint8_t>(FeedOutcomeKind::Remembered);

// Numbers go out lowest byte first whatever the machine's own order: U32(258) appends 2, 1, 0, 0.
// The string belongs to the caller and must outlive the writer.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void U8(uint8_t value) { out_.push_back(static_cast<char>(value)); }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void U64(uint64_t value) {
        for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(value >> (8 * i)));
    }
    void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
    void Narrow(std::string_view text) {
        U32(static_cast<uint32_t>(text.size()));
        out_.append(text);
    }
    void Wide(std::u16string_view text) {
        // The length counts UTF-16 units, not bytes: a text of two units takes 4 + 4 = 8 bytes.
        U32(static_cast<uint32_t>(text.size()));
        for (const char16_t unit : text) {
            U8(static_cast<uint8_t>(unit));
            U8(static_cast<uint8_t>(unit >> 8));
        }
    }

private:
    std::string& out_;
};

// Reads within the bytes it was given; every read past their end fails, and
// so does the rest.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Overran() const { return overran_; }
    // What is left cannot hold what the file says comes: it ends early.
    void Overrun() { overran_ = true; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    size_t Left() const { return bytes_.size() - at_; }

    // Take has already moved at_ past the byte, hence the step back. A failed read gives 0, so
    // callers must ask Overran before they believe a value.
    uint8_t U8() { return Take(1) ? static_cast<uint8_t>(bytes_[at_ - 1]) : 0; }
    uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
    uint64_t U64() { return Number(8); }
    int64_t I64() { return static_cast<int64_t>(Number(8)); }
    std::string Narrow() {
        const uint32_t size = U32();
        if (!Take(size)) return {};
        return std::string(bytes_.substr(at_ - size, size));
    }
    std::u16string Wide() {
        const uint32_t size = U32();
        // Left is halved rather than size doubled first, because with a 32-bit size_t a size of
        // 0x80000000 would double to 0 and pass. When the first test fails Take is not called, so
        // the overrun is noted below.
        if (size > Left() / 2 || !Take(size_t(size) * 2)) {
            overran_ = true;
            return {};
        }
        std::u16string text(size, u'\0');
        const char* from = bytes_.data() + at_ - size_t(size) * 2;
        for (uint32_t i = 0; i < size; ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(from[2 * i]) |
                                            (static_cast<unsigned char>(from[2 * i + 1]) << 8));
        return text;
    }

private:
    // Once a read has failed every later one fails too, even if it would fit, so a caller may read
    // many fields and check once. Because at_ does not pass the end, Left cannot wrap around.
    bool Take(size_t count) {
        if (overran_ || count > Left()) {
            overran_ = true;
            return false;
        }
        at_ += count;
        return true;
    }
    uint64_t Number(int size) {
        if (!Take(static_cast<size_t>(size))) return 0;
        uint64_t value = 0;
        for (int i = 0; i < size; ++i)
            value |= uint64_t(static_cast<unsigned char>(bytes_[at_ - static_cast<size_t>(size) + static_cast<size_t>(i)]))
                     << (8 * i);
        return value;
    }

    std::string_view bytes_;
    size_t at_ = 0;
    bool overran_ = false;
};

// The order and widths here are the file format. A change needs the same change in Get, and a new
// FeedCacheVersion, or files written before it would be read with their fields shifted.
void Put(Writer& out, const RememberedFeed& feed) {
    out.Wide(feed.url);
    out.Narrow(feed.validators.etag);
    out.Narrow(feed.validators.lastModified);
    out.I64(feed.keptAt);
    out.I64(feed.notBefore);
    out.I64(feed.tried);
    out.I64(feed.learnt);
    const FeedOutcome& outcome = feed.outcome;
    out.U8(static_cast<uint8_t>(outcome.kind));
    out.U32(outcome.number);
    out.U32(outcome.line);
    out.U32(outcome.column);
    out.Wide(outcome.format);
    out.I64(outcome.untilUtcMilliseconds);
    out.Wide(outcome.encoding);
    out.U32(static_cast<uint32_t>(feed.kept.size()));
    for (const FeedMessage& message : feed.kept) {
        for (const SharedText* text : {&message.Link, &message.Text, &message.Headline, &message.Source, &message.Identity})
            out.Wide(text->View());
        out.I64(message.Date);
        out.U8(static_cast<uint8_t>((message.TitleOnly ? TitleOnlyFlag : 0) |
                                    (message.TextIsDescription ? TextIsDescriptionFlag : 0)));
    }
}

// False when the entry does not hold together (a read past the end is seen by the caller).
bool Get(Reader& in, RememberedFeed& feed) {
    feed.url = in.Wide();
    feed.validators.etag = in.Narrow();
    feed.validators.lastModified = in.Narrow();
    feed.keptAt = in.I64();
    feed.notBefore = in.I64();
    feed.tried = in.I64();
    feed.learnt = in.I64();
    const uint8_t kind = in.U8();
    // Checked before the cast, so that no value outside the enumeration gets into the outcome.
    // After an overrun the kind reads as 0 and passes; the caller notices the overrun itself.
    if (kind > LastKind) return false;
    FeedOutcome& outcome = feed.outcome;
    outcome.kind = static_cast<FeedOutcomeKind>(kind);
    outcome.number = in.U32();
    outcome.line = in.U32();
    outcome.column = in.U32();
    outcome.format = in.Wide();
    outcome.untilUtcMilliseconds = in.I64();
    outcome.encoding = in.Wide();
    const uint32_t count = in.U32();
    // Each message takes at least 29 bytes.
    constexpr size_t LeastMessageBytes = 5 * 4 + 8 + 1;
    // The count comes from the file, so it is held against the bytes that are left before anything
    // is reserved: with 290 bytes left at most 10 messages fit, and a count of 100 ends here. The
    // fault lies in the reader's overrun mark, which is why the result is still true.
    if (count > in.Left() / LeastMessageBytes) {
        in.Overrun();
        return true;
    }
    feed.kept.reserve(count);
    for (uint32_t i = 0; i < count && !in.Overran(); ++i) {
        FeedMessage message;
        for (SharedText* text : {&message.Link, &message.Text, &message.Headline, &message.Source, &message.Identity})
            *text = SharedText(in.Wide());
        message.Date = in.I64();
        const uint8_t flags = in.U8();
        // An unknown bit, such as a flags value of 4, marks the entry as damaged instead of being
        // dropped silently.
        if (flags & ~KnownFlags) return false;
        message.TitleOnly = flags & TitleOnlyFlag;
        message.TextIsDescription = flags & TextIsDescriptionFlag;
        feed.kept.push_back(std::move(message));
    }
    return true;
}

}  // namespace

uint64_t FeedCacheChecksum(std::string_view bytes) {
    // FNV-1a: it finds damage, not tampering; the file is the user's own.
    uint64_t hash = 14695981039346656037ull;
    for (const char byte : bytes) {
        // The cast keeps bytes above 127 from being sign-extended, so the sum is the same whether
        // char is signed or not.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Encodes the feed into a scratch string and counts it, so the size cannot drift from what Put
// writes, at the cost of a full encoding per call. The mark, version, count and checksum are not
// included.
size_t EncodedFeedBytes(const RememberedFeed& feed) {
    std::string bytes;
    Writer out(bytes);
    Put(out, feed);
    return bytes.size();
}

std::string EncodeFeedCache(const std::vector<RememberedFeed>& feeds) {
    std::string bytes(Mark, sizeof Mark);
    Writer out(bytes);
    out.U32(FeedCacheVersion);
    out.U32(static_cast<uint32_t>(feeds.size()));
    for (const RememberedFeed& feed : feeds) Put(out, feed);
    // The sum is computed before U64 appends anything, so it covers everything up to itself.
    out.U64(FeedCacheChecksum(bytes));
    return bytes;
}

FeedCacheContents DecodeFeedCache(std::string_view bytes) {
    FeedCacheContents contents;
    // Drops the feeds decoded so far, so a fault is not returned together with part of a list.
    const auto fail = [&](FeedCacheFault fault) {
        contents.fault = fault;
        contents.feeds.clear();
        return contents;
    };
    if (bytes.size() > FeedCacheMostBytes) return fail(FeedCacheFault::Oversized);
    // A file that holds just the first bytes of the mark was cut short; an empty one, or one that
    // differs, counts as foreign.
    if (bytes.size() < sizeof Mark) return fail(!bytes.empty() && bytes == std::string_view(Mark, bytes.size()) ? FeedCacheFault::Truncated
                                                                                              : FeedCacheFault::Foreign);
    if (std::memcmp(bytes.data(), Mark, sizeof Mark) != 0) return fail(FeedCacheFault::Foreign);
    Reader head(bytes.substr(sizeof Mark));
    const uint32_t version = head.U32();
    const uint32_t count = head.U32();
    if (head.Overran()) return fail(FeedCacheFault::Truncated);
    // Tested before the count is judged, since a later version may give the bytes after it another
    // meaning.
    if (version > FeedCacheVersion) return fail(FeedCacheFault::Newer);
    if (version != FeedCacheVersion) return fail(FeedCacheFault::Foreign);
    if (count > FeedCacheMostFeeds) return fail(FeedCacheFault::Corrupt);
    if (bytes.size() < FeedCacheFrameBytes) return fail(FeedCacheFault::Truncated);
    // The 16 bytes skipped are the mark of 8 and two numbers of 4.
    const std::string_view body = bytes.substr(16, bytes.size() - FeedCacheFrameBytes);
    Reader in(body);
    // The count is still just a claim, so the reservation is bounded by the size of the body: 640
    // bytes reserve room for at most 11 feeds. The vector grows if more turn up.
    contents.feeds.reserve(std::min<size_t>(count, body.size() / 64 + 1));
    for (uint32_t i = 0; i < count; ++i) {
        RememberedFeed feed;
        const bool whole = Get(in, feed);
        // What stands where the checksum should is the rest of an entry: the file ends early.
        if (in.Overran()) return fail(FeedCacheFault::Truncated);
        if (!whole) return fail(FeedCacheFault::Corrupt);
        contents.feeds.push_back(std::move(feed));
    }
    // Bytes left over after the last counted entry mean that count and content disagree.
    if (!in.AtEnd()) return fail(FeedCacheFault::Corrupt);
    // The checksum comes last so that a file cut short inside an entry is reported as such and not
    // as damaged. It also means that Get has by then run on unverified bytes, so its own bounds
    // checks must hold for any input.
    Reader tail(bytes.substr(bytes.size() - 8));
    if (tail.U64() != FeedCacheChecksum(bytes.substr(0, bytes.size() - 8))) return fail(FeedCacheFault::Corrupt);
    return contents;
}

const char* FeedCacheFaultText(FeedCacheFault fault) {
    switch (fault) {
    case FeedCacheFault::None:
        return "read";
    case FeedCacheFault::Foreign:
        return "not a feed cache";
    case FeedCacheFault::Newer:
        return "of a later version";
    case FeedCacheFault::Oversized:
        return "too large";
    case FeedCacheFault::Truncated:
        return "cut short";
    case FeedCacheFault::Corrupt:
        return "damaged";
    }
    // Reached by a value that is none of the enumerators, so the caller gets a text in that case
    // too.
    return "damaged";
}

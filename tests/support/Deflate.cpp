/*
 * Compresses data into a single deflate block with fixed Huffman codes and wraps it as gzip or
 * zlib, or leaves it bare. Deflate walks the data once and greedily: a hash of three bytes leads
 * to the latest earlier place with that hash, and a match or a literal goes through the bit
 * writer. The wrappers add a header and a checksum of the uncompressed data. GzipRun writes its
 * symbols directly, because it knows where the repetition lies.
 */
#include "tests/support/Deflate.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Packs bits into bytes from the lowest bit up. Numbers and Huffman codes run in opposite
// directions, so each has its own method, and mixing them up gives an unreadable stream.
class BitWriter {
public:
    // Values go out from their least significant bit.
    void Bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) Bit((value >> i) & 1);
    }
    // Huffman codes go out from their most significant bit.
    void Code(uint32_t code, int length) {
        // Code(6, 3) writes 1, 1, 0, where Bits(6, 3) would write 0, 1, 1.
        for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1);
    }
    std::string Finish() {
        // The unused high bits of the last byte stay 0. The bytes are moved out, so call this
        // once, at the end.
        if (used_) bytes_ += static_cast<char>(current_);
        return std::move(bytes_);
    }

private:
    void Bit(uint32_t bit) {
        current_ |= bit << used_;
        if (++used_ == 8) {
            bytes_ += static_cast<char>(current_);
            current_ = 0;
            used_ = 0;
        }
    }
    std::string bytes_;
    uint32_t current_ = 0;
    int used_ = 0;
};

// The fixed code of deflate: literals are 0 to 255, 256 ends the block, and lengths start at 257.
// For example 'A' (65) becomes 0x71 in 8 bits, and 200 becomes 0x1C8 in 9 bits.
void Symbol(BitWriter& out, unsigned symbol) {
    if (symbol < 144) out.Code(0x30 + symbol, 8);
    else if (symbol < 256) out.Code(0x190 + symbol - 144, 9);
    else if (symbol < 280) out.Code(symbol - 256, 7);
    else out.Code(0xC0 + symbol - 280, 8);
}

// The entry at index i belongs to symbol 257 + i. Length 258 has an entry of its own without extra
// bits.
constexpr std::array<uint16_t, 29> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                   1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Picks the largest base that fits and sends the rest as extra bits. Length 20 gives base 19,
// symbol 269 and the rest 1 in 2 bits; distance 100 gives base 97, code 13 and the rest 3 in 5
// bits. Length must be at least 3 and distance at least 1, or the searches would run below index
// 0.
void Match(BitWriter& out, unsigned length, unsigned distance) {
    size_t code = LengthBase.size() - 1;
    while (LengthBase[code] > length) --code;
    Symbol(out, 257 + static_cast<unsigned>(code));
    out.Bits(length - LengthBase[code], LengthExtra[code]);
    size_t distanceCode = DistanceBase.size() - 1;
    while (DistanceBase[distanceCode] > distance) --distanceCode;
    out.Code(static_cast<uint32_t>(distanceCode), 5);
    out.Bits(distance - DistanceBase[distanceCode], DistanceExtra[distanceCode]);
}

void BeginBlock(BitWriter& out) {
    out.Bits(1, 1);  // the last block
    out.Bits(1, 2);  // fixed codes
}

std::string Deflate(std::string_view data) {
    constexpr size_t Window = 32768, Longest = 258, HashSize = size_t(1) << 16;
    BitWriter out;
    BeginBlock(out);
    // The latest position for each hash, or -1 while there is none.
    std::vector<int64_t> head(HashSize, -1);
    auto hash = [&](size_t at) {
        return ((uint32_t(uint8_t(data[at])) << 10) ^ (uint32_t(uint8_t(data[at + 1])) << 5) ^ uint8_t(data[at + 2])) %
               HashSize;
    };
    for (size_t at = 0; at < data.size();) {
        size_t length = 0, distance = 0;
        // The hash reads three bytes, so the last two positions are never looked up.
        if (at + 3 <= data.size()) {
            const uint32_t h = hash(at);
            const int64_t candidate = head[h];
            head[h] = static_cast<int64_t>(at);
            if (candidate >= 0 && at - static_cast<size_t>(candidate) <= Window) {
                const size_t from = static_cast<size_t>(candidate);
                // Comparing the bytes also sorts out hash collisions. The source may run into the
                // bytes being matched: "aaaa" becomes one literal and a match of length 3 at
                // distance 1.
                while (length < Longest && at + length < data.size() && data[from + length] == data[at + length])
                    ++length;
                distance = at - from;
            }
        }
        if (length >= 3) {
            Match(out, static_cast<unsigned>(length), static_cast<unsigned>(distance));
            // Positions inside the match enter the table too, so later data can refer to them.
            for (size_t i = at + 1; i < at + length && i + 3 <= data.size(); ++i) head[hash(i)] = static_cast<int64_t>(i);
            at += length;
        } else {
            Symbol(out, uint8_t(data[at]));
            ++at;
        }
    }
    Symbol(out, 256);
    return out.Finish();
}

// Passing an earlier result as crc continues it, because the inversions at the end and the start
// cancel out: Crc32("b", Crc32("a")) equals Crc32("ab").
uint32_t Crc32(std::string_view data, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc ^= 0xFFFFFFFFu;
    for (const char c : data) crc = table[(crc ^ uint8_t(c)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Empty data gives 1, and "a" gives 0x00620062.
uint32_t Adler32(std::string_view data) {
    uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + uint8_t(c)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void Little(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string GzipBytes(std::string_view data) {
    // The explicit length is needed, since the header contains null bytes that would end the
    // string early.
    std::string out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    out += Deflate(data);
    Little(out, Crc32(data));
    // gzip keeps the length modulo 2^32, which the cast yields.
    Little(out, static_cast<uint32_t>(data.size()));
    return out;
}

std::string GzipRun(std::string_view head, char fill, size_t count, std::string_view tail) {
    BitWriter out;
    BeginBlock(out);
    for (const char c : head) Symbol(out, uint8_t(c));
    uint32_t crc = Crc32(head);
    if (count > 0) {
        Symbol(out, uint8_t(fill));
        size_t left = count - 1;
        // Each match at distance 1 repeats the previous byte 258 times. For a count of 1000, one
        // literal and three matches leave 225 bytes, which follow as literals.
        for (; left >= 258 + 3; left -= 258) Match(out, 258, 1);
        for (; left > 0; --left) Symbol(out, uint8_t(fill));
        // The checksum needs all count bytes, so one small block is fed in repeatedly, cut short
        // at the end.
        const std::string block(4096, fill);
        for (size_t done = 0; done < count; done += block.size())
            crc = Crc32(std::string_view(block).substr(0, std::min(block.size(), count - done)), crc);
    }
    for (const char c : tail) Symbol(out, uint8_t(c));
    crc = Crc32(tail, crc);
    Symbol(out, 256);
    std::string gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\xff", 10);
    gzip += out.Finish();
    Little(gzip, crc);
    Little(gzip, static_cast<uint32_t>(head.size() + count + tail.size()));
    return gzip;
}

std::string ZlibBytes(std::string_view data) {
    std::string out("\x78\x01", 2);
    out += Deflate(data);
    const uint32_t adler = Adler32(data);
    // zlib stores its checksum from the highest byte down, the reverse of gzip.
    for (int i = 3; i >= 0; --i) out += static_cast<char>((adler >> (8 * i)) & 0xFF);
    return out;
}

std::string DeflateBytes(std::string_view data) { return Deflate(data); }

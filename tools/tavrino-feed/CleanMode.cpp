#include "tools/tavrino-feed/CleanMode.h"

#include "tools/tavrino-feed/RecordCleaner.h"
#include "text/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr size_t Chunk = size_t(1) << 20;
// Units of text in a batch: enough that handing batches over costs nothing against cleaning them.
constexpr size_t BatchUnits = size_t(1) << 18;

// The first NUL byte in [p, end), or end: eight bytes a step (the C run time's memchr takes one).
const char* FindNul(const char* p, const char* end) {
    constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
    for (uint64_t word; end - p >= 8; p += 8) {
        std::memcpy(&word, p, 8);
        if ((word - Ones) & ~word & Highs) break;
    }
    while (p < end && *p != '\0') ++p;
    return p;
}

// Standard output, a chunk at a time, straight to the handle: the C run time's stream writes what
// does not fill its buffer one byte a call under Wine. The buffer keeps its size, so that no record
// pays for filling the room it is converted into.
class Output {
public:
    Output() : bytes_(2 * Chunk, '\0') {}

    // The cleaned records as UTF-8, each followed by a NUL but the input's last.
    void Append(const RecordCleaner::Batch& batch) {
        for (size_t i = 0; i < batch.count; ++i) {
            const std::u16string& record = batch.records[i];
            const size_t room = 3 * record.size() + 1;
            if (bytes_.size() - used_ < room) {
                Flush();
                if (bytes_.size() < room) bytes_.resize(room);
            }
            used_ += WriteUtf8(bytes_.data() + used_, record);
            if (!batch.last || i + 1 < batch.count) bytes_[used_++] = '\0';
        }
        if (used_ >= Chunk) Flush();
    }
    bool Finish() {
        Flush();
        return written_;
    }
    // Why the last write failed: the system's error, or 0 when it took nothing.
    DWORD Error() const { return error_; }

private:
    void Flush() {
        const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        for (size_t done = 0; written_ && done < used_;) {
            const DWORD part = static_cast<DWORD>(std::min<size_t>(used_ - done, Chunk));
            DWORD wrote = 0;
            const bool ok = WriteFile(out, bytes_.data() + done, part, &wrote, nullptr);
            written_ = ok && wrote > 0;
            if (!ok) error_ = GetLastError();
            done += wrote;
        }
        used_ = 0;
    }

    std::string bytes_;
    size_t used_ = 0;
    bool written_ = true;
    DWORD error_ = 0;
};

// A failure said on standard error, so that an exit status of 1 always comes with its reason.
void SayFailure(const std::string& what) {
    const std::string line = "tavrino-feed --clean: " + what + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

// Standard input as UTF-8 (a leading byte-order mark is not text), cleaned, to standard output as
// UTF-8 with nothing added. NUL bytes separate records, each cleaned on its own. Read, converted
// and written a chunk at a time, each record once each way, while the records before are cleaned.
int RunCleanMode() {
    _setmode(_fileno(stdin), _O_BINARY);
    // Three batches: one filling, one cleaning, one being written. They outlive the cleaner's thread.
    std::array<RecordCleaner::Batch, 3> batches;
    RecordCleaner cleaner;
    Output output;
    std::vector<RecordCleaner::Batch*> spare = {&batches[0], &batches[1], &batches[2]};
    RecordCleaner::Batch* filling = nullptr;
    bool failed = false;
    auto writeOldest = [&] {
        RecordCleaner::Batch* done = cleaner.Collect();
        if (!done) {
            failed = true;
            return;
        }
        output.Append(*done);
        done->count = done->units = 0;
        done->last = false;
        spare.push_back(done);
    };
    auto addRecord = [&](std::string_view bytes) {
        if (!filling) {
            if (spare.empty()) writeOldest();
            if (failed) return;
            filling = spare.back();
            spare.pop_back();
        }
        if (filling->count == filling->records.size()) filling->records.emplace_back();
        // Only room past the buffer's last size is filled in before the record is written over it.
        std::u16string& text = filling->records[filling->count++];
        if (text.size() < bytes.size() + 1) text.resize(bytes.size() + 1);
        text.resize(WriteUtf16(text.data(), bytes));
        filling->units += text.size();
    };
    auto submit = [&] {
        cleaner.Submit(filling);
        filling = nullptr;
    };

    std::vector<char> input(Chunk);
    size_t filled = 0, start = 0;
    bool markChecked = false;
    for (bool end = false; !end && !failed;) {
        if (filled == input.size()) input.resize(input.size() * 2);  // a record longer than what is held
        const size_t got = std::fread(input.data() + filled, 1, input.size() - filled, stdin);
        end = got == 0;
        filled += got;
        if (!markChecked && (filled >= 3 || end)) {
            markChecked = true;
            if (filled >= 3 && std::memcmp(input.data(), "\xEF\xBB\xBF", 3) == 0) start = 3;
        }
        if (!markChecked) continue;
        for (const char* nul; !failed && (nul = FindNul(input.data() + start, input.data() + filled)) != input.data() + filled;) {
            const size_t stop = static_cast<size_t>(nul - input.data());
            addRecord({input.data() + start, stop - start});
            start = stop + 1;
            if (filling && filling->units >= BatchUnits) submit();
        }
        if (end && !failed) {
            addRecord({input.data() + start, filled - start});
            if (filling) {
                filling->last = true;
                submit();
            }
        }
        // The unfinished record moves to the front for the next read.
        std::memmove(input.data(), input.data() + start, filled - start);
        filled -= start;
        start = 0;
    }
    // A read that failed is no end of the input: what was read is not all of it.
    const bool readFailed = std::ferror(stdin) != 0;
    while (!failed && spare.size() + (filling ? 1 : 0) < batches.size()) writeOldest();
    const bool written = output.Finish();
    if (readFailed) SayFailure("reading standard input failed");
    if (failed) SayFailure("the cleaning thread failed");
    if (!written) SayFailure("writing standard output failed (error " + std::to_string(output.Error()) + ")");
    return written && !failed && !readFailed ? 0 : 1;
}

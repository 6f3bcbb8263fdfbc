/*
 * Stores what feeds remembered in one file that several processes may share, guarded by a named
 * mutex. Recall fills a ledger from the file, and Keep sends the ledger's new entries back through
 * Write, which merges them with what the file holds at that moment. Both paths read through
 * ReadLocked, which expects its caller to hold the lock and moves an unreadable file out of the
 * way. Apart from running out of memory, failures end in an empty result or false, so a caller can
 * carry on without the cache.
 */
#include "feeds/worker/FeedCacheFile.h"
#include "feeds/cache/FeedCacheRules.h"
#include "feeds/transfer/FeedFailureLog.h"
#include "platform/UniqueHandle.h"
#include "platform/WideText.h"
#include "text/Utf8Text.h"
#include <shlobj.h>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <set>

namespace {

// FOLDERID_LocalAppData, as documented.
constexpr GUID LocalAppDataFolder = {0xF1B32785, 0x6FBA, 0x4FCF, {0x9D, 0x55, 0x7B, 0x8E, 0x7F, 0x15, 0x70, 0x91}};

// One lock for one file however its path is spelt in case: the name holds
// a hash of the path, as a mutex name may not hold a backslash.
std::wstring LockNameOf(const std::wstring& path) {
    // FNV-1a over the lowered UTF-16 units, taken whole rather than byte by byte. Every process
    // must compute the same name for the same path, so changing the constants or the lowering
    // would leave old and new builds holding different locks on one file.
    uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : path) {
        hash ^= static_cast<uint16_t>(std::towlower(unit));
        hash *= 1099511628211ull;
    }
    // The fixed part takes 24 characters and the hash always 16, so 40 and the terminator fit.
    wchar_t name[64];
    std::swprintf(name, 64, L"Local\\Tavrino.FeedCache.%016llx", static_cast<unsigned long long>(hash));
    return name;
}

// Holds the file's lock for its life, once it was had.
class HeldLock {
public:
    HeldLock(const std::wstring& name, HANDLE stop) : mutex_(CreateMutexW(nullptr, FALSE, name.c_str())) {
        if (!mutex_) return;
        const HANDLE waits[] = {mutex_.Get(), stop};
        // The mutex stands first, and the lowest signalled index is the one reported: a free lock
        // is taken even when the stop is already set. The stop only cuts the waiting short; it, a
        // timeout or a failed wait leaves held_ false.
        const DWORD got = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, FeedCacheFile::LockWaitMilliseconds);
        // An owner that ended without letting go left the file whole: it only ever moves a finished file into place.
        held_ = got == WAIT_OBJECT_0 || got == WAIT_ABANDONED_0;
    }
    ~HeldLock() {
        if (held_) ReleaseMutex(mutex_.Get());
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    bool Held() const { return held_; }

private:
    UniqueHandle mutex_;
    bool held_ = false;
};

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, nullptr));
    if (!file) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        // At most 1 MiB goes out per call, so 2.5 MiB takes three full writes: 1, 1 and 0.5. A
        // write that reports success but moves nothing counts as a failure, or the loop would
        // never end.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1 << 20));
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &wrote, nullptr) || wrote == 0) return false;
        done += wrote;
    }
    // Flushed before Write renames the file, so that the new name does not come to stand for
    // contents that never reached the disk.
    return FlushFileBuffers(file.Get()) != FALSE;
}

}  // namespace

FeedCacheFile::FeedCacheFile(std::wstring folder)
    : folder_(std::move(folder)), path_(folder_ + L"\\" + FileName), lockName_(LockNameOf(path_)) {}

void FeedCacheFile::TellOnce(const std::string& what) {
    if (!told_.exchange(true)) LogFeedFailure(what);
}

FeedCacheContents FeedCacheFile::ReadLocked() {
    FeedCacheContents contents;
    UniqueHandle file(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return contents;  // none yet (or none to be had): the cache starts empty
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) return contents;
    // Checked before the buffer is allocated, so an overgrown file costs no memory; a file of
    // exactly the limit is still read.
    if (static_cast<unsigned long long>(size.QuadPart) > FeedCacheMostBytes) {
        contents.fault = FeedCacheFault::Oversized;
    } else {
        std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD read = 0;
            if (!ReadFile(file.Get(), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &read, nullptr) ||
                read == 0)
                break;
            done += read;
        }
        // A read that failed or ended early leaves a shorter text, and the decoder judges that as
        // it would any other.
        bytes.resize(done);
        contents = DecodeFeedCache(bytes);
    }
    file.Reset();
    if (contents.fault != FeedCacheFault::None) SetAside(contents.fault);
    return contents;
}

void FeedCacheFile::SetAside(FeedCacheFault fault) {
    SYSTEMTIME now;
    GetSystemTime(&now);
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L".set-aside-%04u%02u%02uT%02u%02u%02uZ", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond);
    std::wstring aside;
    bool moved = false;
    // The stamp counts whole seconds, so two files set aside in the same second collide. The move
    // does not replace an existing file; the second one gets "-2", and so on up to "-16". Any
    // other error ends the attempts, as another name would not help.
    for (int attempt = 1; attempt <= 16 && !moved; ++attempt) {
        aside = path_ + stamp + (attempt > 1 ? L"-" + std::to_wstring(attempt) : L"");
        moved = MoveFileExW(path_.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
        if (!moved && GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    // Each file set aside is told as it goes; one that stays (it cannot be moved) only once.
    const std::string what = "the feed cache " + ToUtf8(AsUtf16(path_)) + " is " + FeedCacheFaultText(fault);
    if (moved)
        LogFeedFailure(what + ": set aside as " + ToUtf8(AsUtf16(aside)) + "; the cache starts anew");
    else
        TellOnce(what + ": it could not be set aside");
}

// A lock that was not had looks the same to the caller as a file that is not there.
FeedCacheContents FeedCacheFile::Read(HANDLE stop) {
    HeldLock lock(lockName_, stop);
    if (!lock.Held()) return {};
    return ReadLocked();
}

bool FeedCacheFile::Write(std::vector<RememberedFeed> learnt, int64_t now, HANDLE stop) {
    CreateDirectoryW(folder_.c_str(), nullptr);
    HeldLock lock(lockName_, stop);
    if (!lock.Held()) return false;
    // Read under the same hold of the lock that covers the replacement below; letting go in
    // between would let another writer's entries be lost.
    FeedCacheContents held = ReadLocked();
    const std::string bytes = EncodeFeedCache(MergeRemembered(std::move(held.feeds), std::move(learnt), now));
    // Beside the file, named for this process, so that writers of other sessions never share one.
    const std::wstring beside = path_ + L"." + std::to_wstring(GetCurrentProcessId()) + L".new";
    if (!WriteWhole(beside, bytes) ||
        !MoveFileExW(beside.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(beside.c_str());
        if (!told_.exchange(true))
            LogFeedFailure("the feed cache " + ToUtf8(AsUtf16(path_)) + " cannot be written", "MoveFileExW", error);
        return false;
    }
    return true;
}

void FeedCacheFile::Recall(FeedLedger& ledger, const std::vector<std::u16string>& urls, int64_t now, HANDLE stop) {
    FeedCacheContents contents = Read(stop);
    const std::set<std::u16string> listed(urls.begin(), urls.end());
    // Only this copy is narrowed to the listed URLs; the file keeps its entries for the others.
    std::erase_if(contents.feeds, [&](const RememberedFeed& feed) { return !listed.contains(feed.url); });
    ledger.Remember(StillRemembered(std::move(contents.feeds), now));
}

bool FeedCacheFile::Keep(FeedLedger& ledger, int64_t now, HANDLE stop) {
    std::vector<RememberedFeed> learnt = ledger.Unkept();
    if (learnt.empty()) return true;
    // Write gets a copy, because the same entries are needed afterwards to mark them as kept. They
    // are marked only once the file is in place, so a failed write leaves them for the next Keep.
    if (!Write(learnt, now, stop)) return false;
    ledger.Kept(learnt);
    return true;
}

std::shared_ptr<FeedCacheFile> UserFeedCache() {
    wchar_t named[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"TAVRINO_FEED_CACHE", named, MAX_PATH);
    // Zero means unset or empty; MAX_PATH or more means the value did not fit and the buffer
    // cannot be used. Both fall through to the user's own folder.
    if (length > 0 && length < MAX_PATH) {
        if (_wcsicmp(named, L"none") == 0) return nullptr;
        return std::make_shared<FeedCacheFile>(named);
    }
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(LocalAppDataFolder, 0, nullptr, &local))) return nullptr;
    std::wstring folder = std::wstring(local) + L"\\Tavrino";
    CoTaskMemFree(local);
    return std::make_shared<FeedCacheFile>(std::move(folder));
}

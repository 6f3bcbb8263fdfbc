#pragma once
#include "feeds/cache/FeedCacheCodec.h"
#include "feeds/rules/FeedLedger.h"
#include <windows.h>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// One user's feed cache: one file in a folder, shared by every reader of
// every process that names the folder. Readers take its lock (a named mutex
// of the session, named after the file) to read it, and to write it: the
// file is read again, what a reader learnt is merged in, and the whole is
// written beside and moved into place, so that no writer loses another's
// entries and a crash leaves the old file or the new one, never a part.
// A file that does not read is set aside (renamed beside it, never deleted)
// and told once to the debugger; the cache starts anew.
class FeedCacheFile {
public:
    explicit FeedCacheFile(std::wstring folder);
    FeedCacheFile(const FeedCacheFile&) = delete;
    FeedCacheFile& operator=(const FeedCacheFile&) = delete;

    static constexpr const wchar_t* FileName = L"feed-cache.bin";
    const std::wstring& Path() const { return path_; }

    // What the file remembers of the URLs that is still good, into the ledger.
    // Returns at once when the stop event is signalled.
    void Recall(FeedLedger& ledger, const std::vector<std::u16string>& urls, int64_t now, HANDLE stop);
    // What the ledger learnt since, into the file; false when it could not be
    // written (it stays to be written next time).
    bool Keep(FeedLedger& ledger, int64_t now, HANDLE stop);

    // The file's entries, and what it was found to be; a file that does not
    // read is set aside. Under the lock, as a reader or writer takes it.
    FeedCacheContents Read(HANDLE stop);
    bool Write(std::vector<RememberedFeed> learnt, int64_t now, HANDLE stop);

    // How long a reader waits for another to finish with the file before it gives up.
    static constexpr DWORD LockWaitMilliseconds = 5000;

private:
    // Reads the file; the caller holds the lock.
    FeedCacheContents ReadLocked();
    void SetAside(FeedCacheFault fault);
    void TellOnce(const std::string& what);

    const std::wstring folder_;
    const std::wstring path_;
    const std::wstring lockName_;
    std::atomic<bool> told_{false};
};

// The cache of the user's controls: in the folder that the environment
// variable TAVRINO_FEED_CACHE names ("none": no cache at all, as for a
// session that must keep nothing), else in the Tavrino folder of the user's
// local application data. Null when there is none.
std::shared_ptr<FeedCacheFile> UserFeedCache();

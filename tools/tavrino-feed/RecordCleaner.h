#pragma once
#include "platform/AutoResetEvent.h"
#include "platform/Lock.h"
#include "platform/Thread.h"

#include <deque>
#include <string>
#include <vector>

// Cleans batches of records on a thread of its own, in the order they are handed over, while the
// caller reads, converts and writes the ones before and after: the conversions to and from UTF-8
// then take none of the cleaner's time. Where no thread can be started, Submit cleans at once.
class RecordCleaner {
public:
    struct Batch {
        std::vector<std::u16string> records;  // the first `count` are in use; the rest keep their buffers
        size_t count = 0;
        size_t units = 0;
        bool last = false;  // holds the input's last record, which no NUL follows
    };

    RecordCleaner();
    ~RecordCleaner();
    RecordCleaner(const RecordCleaner&) = delete;
    RecordCleaner& operator=(const RecordCleaner&) = delete;

    // Hands a batch over; it is the cleaner's until Collect gives it back.
    void Submit(Batch* batch);
    // The oldest batch handed over and not yet collected, cleaned, after waiting for it; null when
    // none is outstanding or the cleaning failed.
    Batch* Collect();

private:
    void Run();
    static void Clean(Batch& batch);

    Lock lock_;
    std::deque<Batch*> waiting_, cleaned_;
    size_t outstanding_ = 0;
    bool stopping_ = false, failed_ = false, threaded_ = false;
    AutoResetEvent work_, done_;
    Thread thread_;
};

/*
 * Cleans batches of records on one background thread and gives them back in the order they were
 * submitted. Two queues and a count, guarded by one lock, carry them: Submit fills the first
 * queue, Run takes each batch through cleaning into the second, and Collect empties that.
 */
#include "tools/tavrino-feed/RecordCleaner.h"

#include "text/CleanFeedText.h"

RecordCleaner::RecordCleaner() { threaded_ = thread_.Start([this] { Run(); }); }

// Run leaves its loop only when waiting_ is empty, so batches still queued are cleaned before Join
// returns; their memory must last until then.
RecordCleaner::~RecordCleaner() {
    {
        Lock::Guard guard(lock_);
        stopping_ = true;
    }
    work_.Set();
    thread_.Join();
}

void RecordCleaner::Clean(Batch& batch) {
    PatternMatchers matchers;
    for (size_t i = 0; i < batch.count; ++i) CleanFeedText(batch.records[i], matchers);
}

void RecordCleaner::Submit(Batch* batch) {
    Lock::Guard guard(lock_);
    ++outstanding_;
    if (!threaded_) {
        Clean(*batch);
        cleaned_.push_back(batch);
        return;
    }
    waiting_.push_back(batch);
    work_.Set();
}

RecordCleaner::Batch* RecordCleaner::Collect() {
    for (;;) {
        {
            Lock::Guard guard(lock_);
            if (!cleaned_.empty()) {
                Batch* batch = cleaned_.front();
                cleaned_.pop_front();
                --outstanding_;
                return batch;
            }
            if (failed_ || outstanding_ == 0) return nullptr;
        }
        // A wake may stem from a batch collected earlier, so the queue is looked at again rather
        // than taken as filled.
        done_.Wait(INFINITE);
    }
}

void RecordCleaner::Run() {
    try {
        for (;;) {
            Batch* batch = nullptr;
            {
                Lock::Guard guard(lock_);
                if (!waiting_.empty()) {
                    batch = waiting_.front();
                    waiting_.pop_front();
                } else if (stopping_) {
                    return;
                }
            }
            if (!batch) {
                work_.Wait(INFINITE);
                continue;
            }
            // Cleaned without the lock, so that Submit and Collect need not wait for it.
            Clean(*batch);
            {
                Lock::Guard guard(lock_);
                cleaned_.push_back(batch);
            }
            done_.Set();
        }
    } catch (...) {
        // Out of memory for the lists: the caller stops waiting and reports the failure.
        Lock::Guard guard(lock_);
        failed_ = true;
    }
    done_.Set();
}

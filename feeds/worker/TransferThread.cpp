/*
 * Keeps one thread that takes bodies from a single slot, guarded by a lock in state that thread
 * and owner share. The first Run starts the thread, which holds that state itself and so can
 * finish after its owner is gone.
 */
#include "feeds/worker/TransferThread.h"
#include "feeds/worker/StartModuleThread.h"

TransferThread::~TransferThread() {
    if (!shared_) return;
    bool busy = false;
    {
        std::lock_guard<std::mutex> held(shared_->lock);
        shared_->quit = true;
        busy = shared_->busy;
    }
    shared_->wake.notify_all();
    // A download still under way (its waiter failed) is not waited for.
    if (busy) thread_.Detach();
    thread_.Join();
}

void TransferThread::Loop(const std::shared_ptr<Shared>& shared) {
    for (;;) {
        std::function<void()> body;
        {
            std::unique_lock<std::mutex> held(shared->lock);
            shared->wake.wait(held, [&] { return shared->quit || shared->body; });
            // Quit counts only when the slot is empty: a body already handed over still runs.
            if (!shared->body) return;
            body = std::move(shared->body);
            // A moved-from function may still test as full, which would wake the loop for nothing.
            shared->body = nullptr;
            shared->busy = true;
        }
        body();
        // What the body holds goes before the next one begins.
        body = nullptr;
        std::lock_guard<std::mutex> held(shared->lock);
        shared->busy = false;
    }
}

bool TransferThread::Run(std::function<void()> body) {
    if (!shared_) {
        auto shared = std::make_shared<Shared>();
        if (!StartModuleThread(thread_, [shared] { Loop(shared); })) return false;
        // Kept only once the thread has started, so after a failure the next Run tries again.
        shared_ = std::move(shared);
    }
    {
        std::lock_guard<std::mutex> held(shared_->lock);
        shared_->body = std::move(body);
    }
    shared_->wake.notify_all();
    return true;
}

void TransferThread::LetGo() {
    if (!shared_) return;
    {
        std::lock_guard<std::mutex> held(shared_->lock);
        shared_->quit = true;
    }
    shared_->wake.notify_all();
    thread_.Detach();
    shared_.reset();
}

/*
 * Builds the feed list untimed, then times from the reader's restart until its notice is pulled
 * from this thread's queue.
 */
#include "bench/ReaderPass.h"
#include "feeds/worker/FeedReader.h"
#include <chrono>
#include <string>

double ReaderPass(HWND window, UINT notice, const std::shared_ptr<FeedOperations>& operations,
                  const LoopbackHttpServer& server, int feeds, int round, size_t& messages) {
    std::u16string list;
    for (int feed = 0; feed < feeds; ++feed)
        list.append(server.Url(std::string("/").append(std::to_string(feed)).append("?round=").append(std::to_string(round))))
            .append(u" URL ");
    FeedReader reader(window, notice, operations);
    const auto start = std::chrono::steady_clock::now();
    reader.Restart(list);
    // The notice ends the loop undispatched; WM_QUIT (0) or a GetMessageW error (-1) ends it too.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != notice) DispatchMessageW(&message);
    // Read before the reader's destructor runs, so its teardown stays out of the figure.
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    messages = reader.Store().Size();
    return elapsed;
}

// The feed status window over a list of 10,000 feeds: what one reading of
// the list costs beside a single copy of the statuses, and how promptly the
// user-interface thread that shows the window answers while passes land.
#include "feeds/worker/FeedReader.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "ticker/TavrinoGadget.h"
#include "tools/tavrino-host/FeedStatusWindow.h"
#include <windows.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Feeds = 10000;
// Odd, so that the median is a time really measured: index 7 / 2 = 3 has three runs on either
// side.
constexpr int Rounds = 7;
constexpr auto AnswerWatch = std::chrono::seconds(60);

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorting and taking the middle keeps up to three slow runs out of seven from moving the figure.
template <class F>
double Median(F&& f) {
    std::vector<double> times;
    for (int i = 0; i < Rounds; ++i) {
        const auto start = Clock::now();
        f();
        times.push_back(Milliseconds(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Print(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// A list of feeds that all fail at once, on a port nobody listens on, so that passes follow each other.
std::wstring FailingList() {
    std::wstring list;
    // The number in the path gives each feed an address of its own.
    for (int i = 0; i < Feeds; ++i) list += L"http://127.0.0.1:9/feed/" + std::to_wstring(i) + L" URL ";
    return list;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        // The inner block releases the COM pointers and the window before CoUninitialize runs.
        ComPtr<ITavrinoGadget> gadget;
        TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid());
        // The reader is reached through the concrete class, which the object is known to be,
        // having been created by it just above.
        auto* control = static_cast<TavrinoGadget*>(gadget.Get());
        ComPtr<ITavrinoGadget2> feeds;
        gadget.As(__uuidof(ITavrinoGadget2), feeds);
        // Set before the addresses, so that the period already holds when the list arrives.
        control->Reader()->SetRefreshPeriod(0);
        const Bstr list(FailingList());
        gadget->put_FeedURLs(list.Get());

        // The baseline for the ratio below. The volatile keeps the size in use, so that the
        // compiler cannot drop it.
        const double copy = Median([&] { volatile size_t n = control->Reader()->FeedStatuses().size(); (void)n; });
        const double table = Median([&] {
            VARIANT rows;
            feeds->get_FeedStatusRows(&rows);
            // Freeing the table is timed with the call, as a caller has to pay for both.
            VariantClear(&rows);
        });
        const double reading = Median([&] { FeedStatusWindow::Read(feeds.Get()); });
        // The same facts asked for one by one: four calls a feed, so 40,000 calls a round besides
        // the count.
        const double getters = Median([&] {
            LONG count = 0;
            feeds->get_FeedCount(&count);
            for (LONG i = 0; i < count; ++i) {
                Bstr text;
                DATE time;
                LONG messages;
                feeds->get_FeedAddress(i, text.Put());
                feeds->get_FeedOutcome(i, text.Put());
                feeds->get_FeedTime(i, &time);
                feeds->get_FeedMessageCount(i, &messages);
            }
        });
        Print("feed-status-10000-copy-of-the-list", copy, "ms");
        Print("feed-status-10000-table-call", table, "ms");
        Print("feed-status-10000-window-reading", reading, "ms");
        Print("feed-status-10000-window-reading-ratio-to-copy", reading / copy, "x");
        Print("feed-status-10000-getters-per-feed", getters, "ms");

        // The window open on this thread; another thread asks it for an
        // answer every 10 ms while passes land.
        FeedStatusWindow window;
        if (!window.Show(nullptr, feeds)) {
            std::printf("feed-status-window: not shown\n");
            return 1;
        }
        // The asking thread gets the bare handle and leaves the window object to this thread.
        const HWND shown = window.Window();
        std::atomic<bool> done{false};
        // Only the asking thread writes here until it is joined; this thread reads afterwards.
        std::vector<double> answers;
        const DWORD uiThread = GetCurrentThreadId();
        std::thread asker([&] {
            const auto end = Clock::now() + AnswerWatch;
            while (Clock::now() < end) {
                const auto start = Clock::now();
                DWORD_PTR result = 0;
                // The empty message does nothing, so its round trip is the time this window's
                // thread takes to get to it. A timeout or failure counts as 10,000 ms and so
                // misses the target.
                if (!SendMessageTimeoutW(shown, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result)) answers.push_back(10000);
                else answers.push_back(Milliseconds(Clock::now() - start));
                Sleep(10);
            }
            // Set before the post, so that the loop woken by the message finds it true.
            done = true;
            PostThreadMessageW(uiThread, WM_NULL, 0, 0);
        });
        MSG message;
        while (!done) {
            // The wait ends after 50 ms at the latest, so the flag is looked at even when no
            // message comes. The asker's messages are answered inside PeekMessageW.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                // The window gets first pick, as a message it has handled must not be dispatched
                // again.
                if (window.DialogMessage(message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
        // Joined before the window closes, so that no question is sent to a destroyed window and
        // the list is complete.
        asker.join();
        window.Close();
        std::sort(answers.begin(), answers.end());
        Print("feed-status-10000-window-open-answer-median", answers[answers.size() / 2], "ms");
        Print("feed-status-10000-window-open-answer-max", answers.back(), "ms");
        // Judged by the slowest answer, not the median: a single one of 100 ms or more is a miss.
        std::printf("feed-status-10000-window-open-answer-target-100ms: %s\n", answers.back() < 100 ? "met" : "missed");
    }
    CoUninitialize();
    return 0;
}

#pragma once
// Every time bound the tests use, in one place. Tests synchronise on events
// and conditions; these numbers only say how long to wait for something that
// must happen before calling it a failure, or how long a promised prompt
// action may take.
//
// Under Wine every wait passes through the wineserver, which a loaded machine
// delays, so bounds are scaled: by 2 under Wine, and by TAVRINO_TIME_SCALE
// (a positive integer) when set, for runs on a crowded or single-core machine.
#include <cstdint>
#include <cstdlib>

namespace TimeBudget {

inline uint32_t Scale() {
    static const uint32_t scale = [] {
        uint32_t value = 1;
#ifdef _WIN32
        value = 2;
#endif
        if (const char* text = std::getenv("TAVRINO_TIME_SCALE")) {
            const long given = std::strtol(text, nullptr, 10);
            if (given > 0 && given < 1000) value *= static_cast<uint32_t>(given);
        }
        return value;
    }();
    return scale;
}

inline uint32_t Scaled(uint32_t milliseconds) { return milliseconds * Scale(); }

// A stop (Restart, destruction, a transfer given up): the product promises 100 ms, but a loaded
// machine can hold any thread back longer than that, so a test checks only that the stop does not
// wait for what it must not wait for. Whatever a test's stop must not wait for is held for
// Arrival() or longer, so this is shorter. bench-stops measures how prompt the stops are.
inline uint32_t Stop() { return Scaled(5000); }
// Something that must happen soon (a notice, a pass over canned feeds, a thread ending).
inline uint32_t Arrival() { return Scaled(10000); }
// How late a program may end after the time it was told to end at: more than a loaded machine
// delays it, less than the seconds of running a test asks of it.
inline uint32_t ExitLateness() { return Scaled(3000); }
// How long to watch for something that must not happen.
inline uint32_t Quiet() { return Scaled(100); }
// Something the product does a minute after a given moment (a pass after
// the shortest refresh period): the minute itself, which the product counts
// unscaled, and the arrival after it.
inline uint32_t AfterAMinute() { return 60000 + Arrival(); }
// How long to watch for something that must not repeat (a pass, a request)
// where a fault would repeat it hundreds of times a second.
inline uint32_t Watching() { return Scaled(1500); }

}  // namespace TimeBudget

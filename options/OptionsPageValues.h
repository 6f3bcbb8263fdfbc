#pragma once
#include <cstdint>
#include <string>
#include <optional>
#include <vector>

// What the options page shows, in the units of ITavrinoGadget: the items of
// its feed list in order, the numbers of its two boxes and the slider's position.
struct OptionsPageValues {
    std::vector<std::u16string> Feeds;
    int32_t RefreshMinutes = 0;
    int32_t DelaySeconds = 0;
    int32_t Speed = 0;
    // The ticker's options as the page shows them, in ITavrinoGadget2's
    // terms; none when the first object offers no options.
    struct MessageOptions {
        int32_t Shows = 0;
        bool SourceAndAge = false;
        bool NewestFirst = false;
        int32_t RunPerFeed = 3;
        int32_t MaxAgeDays = 0;  // 0: every item is shown
        bool Continuous = false;
    };
    std::optional<MessageOptions> Messages;
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the options page shows, in the units of ITavrinoGadget: the items of
// its feed list in order, the numbers of its two boxes and the slider's position.
struct OptionsPageValues {
    std::vector<std::u16string> Feeds;
    int32_t RefreshMinutes = 0;
    int32_t DelaySeconds = 0;
    int32_t Speed = 0;
};

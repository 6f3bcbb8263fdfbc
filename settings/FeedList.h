#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The feed list string: every URL followed by the separator " URL ".
inline constexpr std::u16string_view FeedListSeparator = u" URL ";

// Far beyond any real feed list, and what the settings stream holds in
// 1 MiB: the control, its options page and its stream take no longer list.
inline constexpr size_t MaxFeedListUnits = (size_t(1) << 19) - 1;

std::vector<std::u16string> SplitFeedList(std::u16string_view list);
std::u16string JoinFeedList(const std::vector<std::u16string>& urls);
// The length JoinFeedList gives, without making the list.
size_t JoinedFeedListLength(const std::vector<std::u16string>& urls);

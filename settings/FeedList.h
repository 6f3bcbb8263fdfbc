#pragma once
#include <string>
#include <string_view>
#include <vector>

// The feed list string: every URL followed by the separator " URL ".
inline constexpr std::u16string_view FeedListSeparator = u" URL ";

std::vector<std::u16string> SplitFeedList(std::u16string_view list);
std::u16string JoinFeedList(const std::vector<std::u16string>& urls);

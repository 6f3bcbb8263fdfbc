#pragma once
#include <string>

// The one feed that stands in for an empty or absent feed list.
const std::u16string& DefaultFeedUrl();

#pragma once
#include <string>

// The benchmarks' RSS feed: items with a link and a description of escaped
// markup, entities and Cyrillic text, as news sites write them.
std::string BenchDescription(int feed, int item);
std::string BenchFeed(int feed, int items);

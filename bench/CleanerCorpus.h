#pragma once
#include <string>
#include <vector>

// Item descriptions as news feeds deliver them: paragraphs with links, images, tables, entities,
// CDATA and line breaks, from a few hundred bytes to tens of kilobytes. Always the same for a seed.
std::vector<std::u16string> MakeCleanerCorpus(unsigned seed, size_t count);

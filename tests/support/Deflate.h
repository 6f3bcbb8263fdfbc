#pragma once
#include <string>
#include <string_view>

// Compressed bodies for the tests' servers: deflate with the fixed codes and
// matches found through one hash table, which is enough for feeds (several
// times smaller) and for long runs (a thousand times smaller).
std::string GzipBytes(std::string_view data);
// gzip of head, count copies of fill, then tail, made without the whole
// text ever being in memory: a compression bomb.
std::string GzipRun(std::string_view head, char fill, size_t count, std::string_view tail);
// "deflate" as HTTP names it: the zlib format.
std::string ZlibBytes(std::string_view data);
// "deflate" as many servers send it: the bare compressed data.
std::string DeflateBytes(std::string_view data);

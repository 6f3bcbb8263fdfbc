#include "feeds/formats/RssItemScan.h"

std::optional<ScannedRss> ScanRssItems(std::u16string_view) { return std::nullopt; }

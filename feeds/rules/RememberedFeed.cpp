#include "feeds/rules/RememberedFeed.h"
#include "feeds/store/AddressParts.h"

bool MayRemember(std::u16string_view url) { return !url.empty() && !SplitAddress(url).userInfo; }

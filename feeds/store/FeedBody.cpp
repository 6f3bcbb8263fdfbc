#include "feeds/store/FeedBody.h"

void FeedBody::Append(const void* data, size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end() - 1, bytes, bytes + length);
}

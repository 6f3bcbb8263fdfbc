#pragma once
#include <cstddef>
#include <vector>

// A downloaded body: the bytes as received, always followed by one zero byte
// that is not counted in Length().
class FeedBody {
public:
    FeedBody() : bytes_(1, 0) {}
    FeedBody(const void* data, size_t length) : FeedBody() { Append(data, length); }

    void Append(const void* data, size_t length);
    const unsigned char* Data() const { return bytes_.data(); }
    size_t Length() const { return bytes_.size() - 1; }

private:
    std::vector<unsigned char> bytes_;
};

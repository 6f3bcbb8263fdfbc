#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A downloaded body: the bytes as received, always followed by one zero byte
// that is not counted in Length(), and where it came from: the address that
// answered it (after redirects), against which its relative links resolve,
// and how many redirects led there.
class FeedBody {
public:
    FeedBody() : bytes_(1, 0) {}
    FeedBody(const void* data, size_t length) : FeedBody() { Append(data, length); }

    void Append(const void* data, size_t length);
    const unsigned char* Data() const { return bytes_.data(); }
    size_t Length() const { return bytes_.size() - 1; }

    void SetOrigin(std::u16string url, unsigned redirects) {
        url_ = std::move(url);
        redirects_ = redirects;
    }
    // Empty when the body did not come from an address (a file, a test's canned text).
    const std::u16string& Url() const { return url_; }
    unsigned Redirects() const { return redirects_; }

private:
    std::vector<unsigned char> bytes_;
    std::u16string url_;
    unsigned redirects_ = 0;
};

#pragma once
#include <cstddef>
#include <string>
#include <vector>

// A downloaded body: the bytes as received, always followed by one zero byte
// that is not counted in Length(), and where it came from: the address that
// answered it (after redirects), against which its relative links resolve,
// how many redirects led there, and the Content-Type it was served with.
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

    void SetContentType(std::string contentType) { contentType_ = std::move(contentType); }
    // As sent (ASCII); empty when the answer had none, or for a file.
    const std::string& ContentType() const { return contentType_; }

private:
    std::vector<unsigned char> bytes_;
    std::u16string url_;
    unsigned redirects_ = 0;
    std::string contentType_;
};

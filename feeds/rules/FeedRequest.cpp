/*
 * Supplies the agent name and the header lines of a feed request, and holds the check that decides
 * which validators may go into those lines.
 */
#include "feeds/rules/FeedRequest.h"
#include "ProductVersion.h"

std::u16string_view FeedUserAgent() {
    return u"Tavrino/" TAVRINO_VERSION_TEXT;
}

bool SendableHeaderValue(std::string_view value) {
    if (value.empty() || value.size() > MaxValidatorLength) return false;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Refusing CR and LF along with the other control bytes keeps a stored value from ending
        // its header line early and starting another.
        if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
    }
    return true;
}

std::string FeedRequestHeaders(const FeedValidators& validators, bool welcomeDeflate) {
    std::string headers = welcomeDeflate ? "Accept-Encoding: gzip, deflate\r\n" : "Accept-Encoding: gzip\r\n";
    if (SendableHeaderValue(validators.etag)) headers.append("If-None-Match: ").append(validators.etag).append("\r\n");
    if (SendableHeaderValue(validators.lastModified))
        headers.append("If-Modified-Since: ").append(validators.lastModified).append("\r\n");
    return headers;
}

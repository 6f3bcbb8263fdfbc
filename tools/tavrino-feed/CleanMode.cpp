#include "tools/tavrino-feed/CleanMode.h"

#include "platform/CodePageConversion.h"
#include "text/CleanFeedText.h"
#include "tools/tavrino-feed/Utf8Text.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace {

std::string ReadAll(FILE* in) {
    std::string data;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, got);
    return data;
}

}  // namespace

// Standard input as UTF-8 (a leading byte-order mark is not text), cleaned, to standard output as
// UTF-8 with nothing added. NUL bytes separate records, each cleaned on its own.
int RunCleanMode() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string input = ReadAll(stdin);
    size_t start = input.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::string output;
    for (;;) {
        const size_t end = input.find('\0', start);
        // The conversion reads up to the record's terminator: the NUL itself or the string's end.
        std::u16string text = ConvertCodePageToUtf16(CP_UTF8, input.c_str() + start);
        CleanFeedText(text);
        output += ToUtf8(text);
        if (end == std::string::npos) break;
        output += '\0';
        start = end + 1;
    }
    const bool written = std::fwrite(output.data(), 1, output.size(), stdout) == output.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}

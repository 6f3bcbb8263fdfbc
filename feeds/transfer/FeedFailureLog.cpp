#include "feeds/transfer/FeedFailureLog.h"
#include "platform/DebugOutput.h"
#include <string>

void LogFeedFailure(std::string_view what, const char* call, uint32_t error) {
    std::string line = "Tavrino: ";
    line.append(what);
    if (call != nullptr) line.append(": ").append(call).append(" failed (error ").append(std::to_string(error)).append(")");
    line += '\n';
    DebugOutputNarrow(line.c_str());
}

#include "engine/pb/ProtobufLogs.h"

#include "engine/core/Log.h"

#include <google/protobuf/stubs/logging.h>

#include <mutex>
#include <string>

namespace engine::pb {

namespace {

void protobufLog(google::protobuf::LogLevel level, const char*, int, const std::string& message) {
    try {
        const std::string text = "protobuf: " + message;
        switch (level) {
        case google::protobuf::LOGLEVEL_INFO: engine::Log::info(text); break;
        case google::protobuf::LOGLEVEL_WARNING: engine::Log::warning(text); break;
        default: engine::Log::error(text); break;
        }
    } catch (...) {
        // Nowhere to report it.
    }
}

// Runs while the engine library is initialised. libprotobuf, a library the
// engine depends on, is initialised before it; the engine log's state is
// constant-initialised, so a line logged this early is not lost.
struct RouteAtStart {
    RouteAtStart() { routeProtobufLogs(); }
} g_routeAtStart;

} // namespace

void routeProtobufLogs() {
    static std::once_flag once;
    std::call_once(once, [] { google::protobuf::SetLogHandler(&protobufLog); });
}

} // namespace engine::pb

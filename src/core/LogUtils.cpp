#include "core/LogUtils.h"

#include "engine/core/Object.h"

#include <typeinfo>

namespace Client::Library::VESKUtility {

void LogUtils::LogException(const std::exception& e) {
    engine::Log::exception(engine::typeNameOf(typeid(e)), e.what());
}

void LogUtils::LogException(std::exception_ptr e) {
    if (e) engine::Log::exception(e);
}

void LogUtils::writeFormatted(const std::string& format, const std::vector<engine::FormatArg>& args) {
    try {
        engine::Log::error(engine::formatList(format, args));
    } catch (const engine::FormatError& err) {
        // A broken format still leaves a trace of the message.
        engine::Log::error(format + " [format error: " + err.what() + "]");
    }
}

} // namespace Client::Library::VESKUtility

#pragma once
// The framework's logging front. Shipped form: only errors and exceptions
// reach the engine log; debug, warning and assertion calls do nothing.
#include "engine/core/Format.h"
#include "engine/core/Log.h"

#include <exception>
#include <string>

namespace Client::Library::VESKUtility {

class LogUtils {
public:
    using Object = engine::FormatArg;

    static void Log(const Object&) {}
    static void Log(const std::string&, const Object&) {}
    template <typename... Args>
    static void LogFormat(const std::string&, Args&&...) {}
    static void LogWarning(const Object&) {}
    static void LogWarning(const std::string&, const Object&) {}
    template <typename... Args>
    static void LogWarningFormat(const std::string&, Args&&...) {}
    static void Assert(bool) {}
    static void Assert(bool, const Object&) {}

    static void LogError(const Object& obj) { engine::Log::error(obj.toString()); }
    // "#module# text"
    static void LogError(const std::string& moduleName, const Object& obj) {
        engine::Log::error(engine::format("#{0}# {1}", moduleName, obj.toString()));
    }
    template <typename... Args>
    static void LogErrorFormat(const std::string& format, Args&&... args) {
        writeFormatted(format, std::vector<engine::FormatArg>{engine::FormatArg(std::forward<Args>(args))...});
    }
    static void LogException(const std::exception& e);
    static void LogException(std::exception_ptr e);

private:
    static void writeFormatted(const std::string& format, const std::vector<engine::FormatArg>& args);
};

} // namespace Client::Library::VESKUtility

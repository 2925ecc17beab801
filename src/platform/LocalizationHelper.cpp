#include "platform/LocalizationHelper.h"

#include "platform/ILuaEntryCaller.h"

#include "engine/core/Log.h"

#include <optional>

namespace Client::Library {

namespace {
std::string firstText(const char* _action, const std::optional<std::string>& _arg) {
    auto results = ILuaEntryCaller::Call(_action, _arg);
    if (results.empty() || !results[0]) {
        engine::Log::error(std::string("LocalizationHelper: Lua entry ") + _action + " returned no value");
        return std::string();
    }
    return *results[0];
}
} // namespace

std::string LocalizationHelper::Language() { return firstText(__ACTION_LANGUAGE, std::nullopt); }

std::string LocalizationHelper::GetLocalStr(const std::string& _key) { return firstText(__ACTION_LOCALIZE, _key); }

std::string LocalizationHelper::GetServerErrorStr(const std::string& _key) {
    return firstText(__ACTION_SERVER_ERROR_LOCALIZE, _key);
}

} // namespace Client::Library

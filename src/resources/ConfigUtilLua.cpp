// Offered to Lua: every operation but the generic LoadValue.
#include "resources/ConfigUtil.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::ConfigUtil;
// A bound member pointer carries no default arguments, so the typed getters are wrapped in lambdas
// with optional parameters. A default left out in Lua arrives as nullopt and is replaced by the
// value the header declares: 0, false, 0.0 or an empty string.
VESK_LUA_BINDINGS(bindConfigUtil) {
    lua.bindClass<ConfigUtil>("Client.Library.ConfigUtil")
        .staticProperty("instance", [] { return ConfigUtil::instance(); })
        .staticFunction("Init", &ConfigUtil::Init)
        .method("LoadConfig", &ConfigUtil::LoadConfig)
        .method("LoadLanguageConfig", &ConfigUtil::LoadLanguageConfig)
        .method("LoadThirdPartyConfig", &ConfigUtil::LoadThirdPartyConfig)
        .method("Clear", &ConfigUtil::Clear)
        .method("LoadFromBundle",
                [](ConfigUtil& c, Client::Library::ActionDelegate f) {
                    // LoadFromBundle keeps the callback until the asset arrives, which may be
                    // after this call has returned. The wrapper's label names the call the
                    // function was given to.
                    c.LoadFromBundle(
                        engine::lua::CallbackGuard::wrap(std::move(f), "ConfigUtil.LoadFromBundle callback"));
                })
        .method("LoadStrValue",
                [](const ConfigUtil& c, const std::string& tag, std::optional<std::string> def) {
                    // A nil default becomes an empty string, so an absent key never yields nil
                    // here. A stored null still does, because the default is not used for it.
                    return c.LoadStrValue(tag, def ? def : std::optional<std::string>(std::string()));
                })
        .method("LoadIntValue", [](const ConfigUtil& c, const std::string& tag,
                                   std::optional<int> def) { return c.LoadIntValue(tag, def.value_or(0)); })
        .method("LoadBoolValue", [](const ConfigUtil& c, const std::string& tag,
                                    std::optional<bool> def) { return c.LoadBoolValue(tag, def.value_or(false)); })
        .method("LoadFloatValue", [](const ConfigUtil& c, const std::string& tag,
                                     std::optional<float> def) { return c.LoadFloatValue(tag, def.value_or(0.0f)); })
        .method("LoadThirdPartyValue", &ConfigUtil::LoadThirdPartyValue);
}
} // namespace

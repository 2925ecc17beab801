// The sender arrives as the untyped value of its Lua value (booleans,
// std::int64_t, double, std::string, else the Lua value itself).
#include "script/UtilsSend.h"

#include "core/LuaObjectArray.h"
#include "script/Utils.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsSend) {
    using Client::Library::LuaAnyValue;
    using Client::Library::Utils;
    using S = Client::Library::UtilsSend;
    lua.bindClass<Utils>("Client.Library.Utils")
        .staticFunction("Send",
                        [](engine::Object* obj, const std::string& name, const LuaAnyValue& sender,
                           std::optional<int> flag) { return S::Send(obj, name, sender.value, flag.value_or(21)); });
    lua.enumeration<S::BindingFlags>("Client.Library.BindingFlags", {{"IgnoreCase", S::IgnoreCase},
                                                                     {"DeclaredOnly", S::DeclaredOnly},
                                                                     {"Instance", S::Instance},
                                                                     {"Static", S::Static},
                                                                     {"Public", S::Public},
                                                                     {"NonPublic", S::NonPublic}});
}
} // namespace

#include "script/QuaternionForLua.h"


#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindQuaternionForLua) {
    using Client::Library::QuaternionForLua;
    using Q = QuaternionForLua;
    lua.bindClass<Q>("Client.Library.QuaternionForLua")
        .constructor<>()
        .field("x", &Q::x)
        .field("y", &Q::y)
        .field("z", &Q::z)
        .field("w", &Q::w)
        .staticFunction("CreateQuaternionForLua", [] { return Q::CreateQuaternionForLua(); })
        .staticFunction("CreateQuaternionForLua",
                        [](float x, float y, float z, float w) { return Q::CreateQuaternionForLua(x, y, z, w); })
        .staticFunction("CreateQuaternionForLua", [](const glm::quat& q) { return Q::CreateQuaternionForLua(q); })
        .method("ToQuaternion", &Q::ToQuaternion);
}
} // namespace

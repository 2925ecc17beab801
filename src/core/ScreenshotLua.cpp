#include "core/Screenshot.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindScreenshot) {
    lua.bindClass<Screenshot>("Screenshot").base<engine::Component>().field("_root", &Screenshot::_root);
}
} // namespace

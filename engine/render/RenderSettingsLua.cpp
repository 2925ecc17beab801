#include "engine/render/RenderSettings.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineRenderSettings) {
    using engine::RenderSettings;
    lua.bindClass<RenderSettings>("Engine.RenderSettings")
        .staticProperty("skybox", &RenderSettings::skybox, &RenderSettings::setSkybox);
}
} // namespace

/*
 * Exposes RectClip to Lua: softness can be read and written, while the rectangles and
 * clippableCount have getters only, and both rectangles are recomputed on each read.
 */
#include "engine/ui/mask/RectClip.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIRectClip) {
    using engine::ui::RectClip;
    lua.bindClass<RectClip>("Engine.UI.RectClip")
        .base<engine::ui::UIBehaviour>()
        .property("softness", &RectClip::softness, &RectClip::setSoftness)
        .property("canvasRect", &RectClip::canvasRect)
        .property("clipRect", &RectClip::clipRect)
        .property("clippableCount", [](const RectClip& c) { return static_cast<int>(c.clippables().size()); })
        .method("IsRaycastLocationValid", &RectClip::isRaycastLocationValid)
        .staticFunction("NearestFor", &RectClip::nearestFor);
}
} // namespace

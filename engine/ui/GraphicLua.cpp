/*
 * Exposes Graphic to Lua scripts, passing reads and writes to the C++ getters and setters, so a
 * script's change takes the same path as one made in C++.
 */
#include "engine/ui/Graphic.h"

#include "engine/lua/Lua.h"
#include "engine/ui/Canvas.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIGraphic) {
    using engine::ui::Graphic;
    // A property given no setter is bound for reading only. The lambdas for mesh and drawRecord
    // return by value, so a script receives a copy made at the time of the call. Those for the
    // cross fades select the setting overload, as the getters share its name. Rebuild maps to
    // rebuildNow, which works at once instead of waiting for the canvas update.
    lua.bindClass<Graphic>("Engine.UI.Graphic")
        .base<engine::ui::UIBehaviour>()
        .staticProperty("defaultGraphicMaterial", [] { return Graphic::defaultGraphicMaterial(); })
        .property("color", &Graphic::color, &Graphic::setColor)
        .property("material", &Graphic::material, &Graphic::setMaterial)
        .property("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .property("maskable", &Graphic::maskable, &Graphic::setMaskable)
        .property("depth", &Graphic::depth)
        .property("canvas", &Graphic::canvas)
        .property("rectTransform", &Graphic::rectTransform)
        .property("mainTexture", &Graphic::mainTexture)
        .method("SetAllDirty", &Graphic::setAllDirty)
        .method("SetVerticesDirty", &Graphic::setVerticesDirty)
        .method("SetMaterialDirty", &Graphic::setMaterialDirty)
        .method("SetLayoutDirty", &Graphic::setLayoutDirty)
        .method("SetNativeSize", &Graphic::setNativeSize)
        .property("materialForRendering", &Graphic::materialForRendering)
        .property("mesh", [](const Graphic& g) { return g.mesh(); })
        .property("drawRecord", [](Graphic& g) { return g.drawRecord(); })
        .property("geometryRebuilds", &Graphic::geometryRebuilds)
        .property("materialRebuilds", &Graphic::materialRebuilds)
        .method("Rebuild", &Graphic::rebuildNow)
        .method("CrossFadeColor", [](Graphic& g, const engine::Color& c) { g.crossFadeColor(c); })
        .method("CrossFadeAlpha", [](Graphic& g, float a) { g.crossFadeAlpha(a); });
}
} // namespace

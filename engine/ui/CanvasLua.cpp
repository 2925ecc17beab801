#include "engine/ui/Canvas.h"

#include "engine/lua/Lua.h"
#include "engine/ui/CanvasGroup.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUICanvas) {
    using namespace engine::ui;
    lua.enumeration<RenderMode>("Engine.UI.RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                         {"WorldSpace", RenderMode::WorldSpace}});
    lua.bindClass<UIBehaviour>("Engine.UI.UIBehaviour")
        .base<engine::Component>()
        .method("IsActive", &UIBehaviour::isActive);
    lua.bindClass<Canvas>("Engine.UI.Canvas")
        .base<UIBehaviour>()
        .staticFunction("ForceUpdateCanvases", &Canvas::forceUpdateCanvases)
        .property("renderMode", &Canvas::renderMode, &Canvas::setRenderMode)
        .property("worldCamera", &Canvas::worldCamera, &Canvas::setWorldCamera)
        .property("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance)
        .property("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .property("sortingLayerID", &Canvas::sortingLayerID, &Canvas::setSortingLayerID)
        .property("sortingLayerName", &Canvas::sortingLayerName, &Canvas::setSortingLayerName)
        .property("overrideSorting", &Canvas::overrideSorting, &Canvas::setOverrideSorting)
        .property("targetDisplay", &Canvas::targetDisplay, &Canvas::setTargetDisplay)
        .property("scaleFactor", &Canvas::scaleFactor, &Canvas::setScaleFactor)
        .property("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit, &Canvas::setReferencePixelsPerUnit)
        .property("additionalShaderChannels", &Canvas::additionalShaderChannels, &Canvas::setAdditionalShaderChannels)
        .property("isRootCanvas", &Canvas::isRootCanvas)
        .property("rootCanvas", &Canvas::rootCanvas)
        .property("renderOrder", &Canvas::renderOrder)
        .property("pixelRect", &Canvas::pixelRect);
    lua.bindClass<CanvasGroup>("Engine.UI.CanvasGroup")
        .base<UIBehaviour>()
        .property("alpha", &CanvasGroup::alpha, &CanvasGroup::setAlpha)
        .property("interactable", &CanvasGroup::interactable, &CanvasGroup::setInteractable)
        .property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts)
        .property("ignoreParentGroups", &CanvasGroup::ignoreParentGroups, &CanvasGroup::setIgnoreParentGroups);
}
} // namespace

#include "engine/render/Camera.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineRender) {
    using namespace engine;
    lua.bindClass<Camera>("Engine.Camera")
        .base<Component>()
        .staticProperty("main", &Camera::main)
        .property("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .property("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .property("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .property("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .property("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .property("depth", &Camera::depth, &Camera::setDepth)
        .property("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .property("targetDisplay", &Camera::targetDisplay, &Camera::setTargetDisplay)
        .property("pixelWidth", &Camera::pixelWidth)
        .property("pixelHeight", &Camera::pixelHeight)
        .method("WorldToScreenPoint", &Camera::worldToScreenPoint)
        .method("ScreenToWorldPoint", &Camera::screenToWorldPoint)
        .method("WorldToViewportPoint", &Camera::worldToViewportPoint)
        .method("ViewportToWorldPoint", &Camera::viewportToWorldPoint)
        .method("Render", &Camera::render);
}
} // namespace

#include "engine/ui/RectTransform.h"

#include "engine/lua/Lua.h"
#include "engine/ui/RectGeometry.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIRectTransform) {
    using namespace engine::ui;
    lua.bindClass<RectTransform>("Engine.UI.RectTransform")
        .base<engine::Transform>()
        .enumeration<RectTransform::Axis>("Axis", {{"Horizontal", RectTransform::Axis::Horizontal},
                                                   {"Vertical", RectTransform::Axis::Vertical}})
        .enumeration<RectTransform::Edge>("Edge", {{"Left", RectTransform::Edge::Left},
                                                   {"Right", RectTransform::Edge::Right},
                                                   {"Top", RectTransform::Edge::Top},
                                                   {"Bottom", RectTransform::Edge::Bottom}})
        .property("anchorMin", &RectTransform::anchorMin, &RectTransform::setAnchorMin)
        .property("anchorMax", &RectTransform::anchorMax, &RectTransform::setAnchorMax)
        .property("pivot", &RectTransform::pivot, &RectTransform::setPivot)
        .property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::setSizeDelta)
        .property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::setAnchoredPosition)
        .property("anchoredPosition3D", &RectTransform::anchoredPosition3D, &RectTransform::setAnchoredPosition3D)
        .property("offsetMin", &RectTransform::offsetMin, &RectTransform::setOffsetMin)
        .property("offsetMax", &RectTransform::offsetMax, &RectTransform::setOffsetMax)
        .property("rect", &RectTransform::rect)
        .method("GetWorldCorners",
                [](const RectTransform& rt) {
                    auto c = rt.worldCorners();
                    return std::vector<glm::vec3>(c.begin(), c.end());
                })
        .method("GetLocalCorners",
                [](const RectTransform& rt) {
                    auto c = rt.localCorners();
                    return std::vector<glm::vec3>(c.begin(), c.end());
                })
        .method("SetSizeWithCurrentAnchors", &RectTransform::setSizeWithCurrentAnchors)
        .method("SetInsetAndSizeFromParentEdge", &RectTransform::setInsetAndSizeFromParentEdge);
    lua.bindClass<RectGeometry>("Engine.UI.RectGeometry")
        .staticFunction("ScreenPointToLocalPointInRectangle",
                        [](const RectTransform& rt, const glm::vec2& sp, const engine::Camera* cam) {
                            return RectGeometry::screenPointToLocalPointInRectangle(rt, sp, cam);
                        })
        .staticFunction("RectangleContainsScreenPoint",
                        [](const RectTransform& rt, const glm::vec2& sp, const engine::Camera* cam) {
                            return RectGeometry::rectangleContainsScreenPoint(rt, sp, cam);
                        })
        .staticFunction("WorldToScreenPoint", [](const engine::Camera* cam, const glm::vec3& world) {
            return RectGeometry::worldToScreenPoint(cam, world);
        });
}
} // namespace

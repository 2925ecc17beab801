/*
 * Makes ScrollView usable from Lua as Engine.UI.ScrollView, together with its two enums and the
 * event type it reports through. Script reads and writes go through the same getters and setters
 * as C++ code, so an assignment in a script has the same side effects as the native call.
 * Properties bound with a getter alone, such as viewRect, isDragging and onValueChanged, give a
 * script nothing to assign; for the event, it works on the object that the getter hands out.
 */
#include "engine/ui/controls/ScrollView.h"

#include "engine/lua/Lua.h"
#include "engine/ui/UiEventLua.h"
#include "engine/ui/controls/Scrollbar.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIScrollView) {
    using namespace engine::ui;
    using MT = ScrollView::MovementType;
    using SV = ScrollView::ScrollbarVisibility;
    // onValueChanged hands out a UiEvent<glm::vec2>, so that type is bound here as well; its
    // argument is the normalised position, x for the horizontal axis and y for the vertical one.
    bindUiEvent<glm::vec2>(lua, "Engine.UI.UIEventVector2");
    // The handlers are bound under their on... names, to which the handle... overrides forward.
    // They are pointers to virtual methods, so a script call reaches a derived view's override.
    // normalizedPosition takes a lambda as its setter because setNormalizedPosition also has a
    // private (value, axis) overload, which leaves a bare member pointer ambiguous. elasticity,
    // decelerationRate and scrollSensitivity are stored as given, without clamping, so keeping
    // them in a sensible range is up to the script.
    lua.bindClass<ScrollView>("Engine.UI.ScrollView")
        .base<UIBehaviour>()
        .enumeration<MT>("MovementType",
                         {{"Unrestricted", MT::Unrestricted}, {"Elastic", MT::Elastic}, {"Clamped", MT::Clamped}})
        .enumeration<SV>("ScrollbarVisibility", {{"Permanent", SV::Permanent},
                                                 {"AutoHide", SV::AutoHide},
                                                 {"AutoHideAndExpandViewport", SV::AutoHideAndExpandViewport}})
        .property("content", &ScrollView::content, &ScrollView::setContent)
        .property("viewport", &ScrollView::viewport, &ScrollView::setViewport)
        .property("viewRect", &ScrollView::viewRect)
        .property("horizontal", &ScrollView::horizontal, &ScrollView::setHorizontal)
        .property("vertical", &ScrollView::vertical, &ScrollView::setVertical)
        .property("movementType", &ScrollView::movementType, &ScrollView::setMovementType)
        .property("elasticity", &ScrollView::elasticity, &ScrollView::setElasticity)
        .property("inertia", &ScrollView::inertia, &ScrollView::setInertia)
        .property("decelerationRate", &ScrollView::decelerationRate, &ScrollView::setDecelerationRate)
        .property("scrollSensitivity", &ScrollView::scrollSensitivity, &ScrollView::setScrollSensitivity)
        .property("horizontalScrollbar", &ScrollView::horizontalScrollbar, &ScrollView::setHorizontalScrollbar)
        .property("verticalScrollbar", &ScrollView::verticalScrollbar, &ScrollView::setVerticalScrollbar)
        .property("horizontalScrollbarVisibility", &ScrollView::horizontalScrollbarVisibility,
                  &ScrollView::setHorizontalScrollbarVisibility)
        .property("verticalScrollbarVisibility", &ScrollView::verticalScrollbarVisibility,
                  &ScrollView::setVerticalScrollbarVisibility)
        .property("horizontalScrollbarSpacing", &ScrollView::horizontalScrollbarSpacing,
                  &ScrollView::setHorizontalScrollbarSpacing)
        .property("verticalScrollbarSpacing", &ScrollView::verticalScrollbarSpacing,
                  &ScrollView::setVerticalScrollbarSpacing)
        .property("onValueChanged", &ScrollView::onValueChanged)
        .property("velocity", &ScrollView::velocity, &ScrollView::setVelocity)
        .property("isDragging", &ScrollView::isDragging)
        .property("normalizedPosition", &ScrollView::normalizedPosition,
                  [](ScrollView& s, glm::vec2 p) { s.setNormalizedPosition(p); })
        .property("horizontalNormalizedPosition", &ScrollView::horizontalNormalizedPosition,
                  &ScrollView::setHorizontalNormalizedPosition)
        .property("verticalNormalizedPosition", &ScrollView::verticalNormalizedPosition,
                  &ScrollView::setVerticalNormalizedPosition)
        .method("StopMovement", &ScrollView::stopMovement)
        .method("IsActive", &ScrollView::isActiveView)
        .method("OnInitializePotentialDrag", &ScrollView::onInitializePotentialDrag)
        .method("OnBeginDrag", &ScrollView::onBeginDrag)
        .method("OnDrag", &ScrollView::onDrag)
        .method("OnEndDrag", &ScrollView::onEndDrag)
        .method("OnScroll", &ScrollView::onScroll);
}
} // namespace

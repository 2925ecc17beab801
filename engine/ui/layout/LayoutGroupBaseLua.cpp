/*
 * Exposes the layout group base, its padding value, the layout pass and the size queries to Lua
 * under Engine.UI names. Writes to a property go through the C++ setters, so they mark the group
 * for the next pass as native code does. The layout results have no setter and show what the last
 * input steps stored.
 */
#include "engine/ui/layout/LayoutGroupBase.h"

#include "engine/lua/Lua.h"
#include "engine/ui/layout/LayoutRebuild.h"
#include "engine/ui/layout/LayoutSizes.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUILayoutGroupBase) {
    using engine::ui::ChildAlignment;
    using engine::ui::LayoutGroupBase;
    using engine::ui::LayoutPadding;
    using engine::ui::RectTransform;
    // The padding property below hands a script a copy, so changing a field of what it returned
    // leaves the group as it was. A script edits the copy and assigns it back; setPadding then
    // marks the group only if a side differs.
    lua.bindClass<LayoutPadding>("Engine.UI.LayoutPadding")
        .constructor<>()
        .constructor<int, int, int, int>()
        .field("left", &LayoutPadding::left)
        .field("right", &LayoutPadding::right)
        .field("top", &LayoutPadding::top)
        .field("bottom", &LayoutPadding::bottom);
    // rectChildCount reports the list gathered by the last horizontal input, so a child added
    // since is not counted yet. The four step methods run on this group alone, outside layOut, so
    // LayoutRebuild::isRunning() does not report a pass for them; a script that calls them by hand
    // has to keep the order of the pass.
    lua.bindClass<LayoutGroupBase>("Engine.UI.LayoutGroupBase")
        .base<engine::ui::UIBehaviour>()
        .enumeration<ChildAlignment>("Alignment", {{"UpperLeft", ChildAlignment::UpperLeft},
                                                   {"UpperCenter", ChildAlignment::UpperCenter},
                                                   {"UpperRight", ChildAlignment::UpperRight},
                                                   {"MiddleLeft", ChildAlignment::MiddleLeft},
                                                   {"MiddleCenter", ChildAlignment::MiddleCenter},
                                                   {"MiddleRight", ChildAlignment::MiddleRight},
                                                   {"LowerLeft", ChildAlignment::LowerLeft},
                                                   {"LowerCenter", ChildAlignment::LowerCenter},
                                                   {"LowerRight", ChildAlignment::LowerRight}})
        .property("padding", &LayoutGroupBase::padding, &LayoutGroupBase::setPadding)
        .property("childAlignment", &LayoutGroupBase::childAlignment, &LayoutGroupBase::setChildAlignment)
        .property("minWidth", &LayoutGroupBase::minWidth)
        .property("preferredWidth", &LayoutGroupBase::preferredWidth)
        .property("flexibleWidth", &LayoutGroupBase::flexibleWidth)
        .property("minHeight", &LayoutGroupBase::minHeight)
        .property("preferredHeight", &LayoutGroupBase::preferredHeight)
        .property("flexibleHeight", &LayoutGroupBase::flexibleHeight)
        .property("rectChildCount", [](const LayoutGroupBase& g) { return static_cast<int>(g.rectChildren().size()); })
        .method("SetDirty", &LayoutGroupBase::setDirty)
        .method("CalculateLayoutInputHorizontal", &LayoutGroupBase::calculateLayoutInputHorizontal)
        .method("CalculateLayoutInputVertical", &LayoutGroupBase::calculateLayoutInputVertical)
        .method("SetLayoutHorizontal", &LayoutGroupBase::setLayoutHorizontal)
        .method("SetLayoutVertical", &LayoutGroupBase::setLayoutVertical);
    // MarkForRebuild only queues work, while ForceRebuildNow has finished the layout when it
    // returns, so a script can read the new rectangles straight after it.
    lua.bindClass<engine::ui::LayoutRebuild>("Engine.UI.LayoutRebuild")
        .staticFunction("MarkForRebuild", &engine::ui::LayoutRebuild::markForRebuild)
        .staticFunction("ForceRebuildNow", &engine::ui::LayoutRebuild::forceRebuildNow)
        .staticFunction("LayoutRoot", &engine::ui::LayoutRebuild::layoutRoot);
    // Each function takes a rect and an axis, 0 for width and 1 for height.
    lua.bindClass<engine::ui::LayoutSizes>("Engine.UI.LayoutSizes")
        .staticFunction("GetMinSize", &engine::ui::LayoutSizes::minSize)
        .staticFunction("GetPreferredSize", &engine::ui::LayoutSizes::preferredSize)
        .staticFunction("GetFlexibleSize", &engine::ui::LayoutSizes::flexibleSize);
}
} // namespace

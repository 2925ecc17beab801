#pragma once
// The saved fields every layout group shares (padding sides, child
// alignment), for the field declarations of the groups' .cpp files.
#include "engine/core/Serialized.h"
#include "engine/ui/layout/LayoutGroupBase.h"

namespace engine::ui {

template <typename T>
void addGroupFields(FieldList<T>& fields) {
    auto side = [&fields](const char* name, int LayoutPadding::*member) {
        fields.add(
            name, [member](const T& g) { return g.padding().*member; },
            [member](T& g, int v) {
                LayoutPadding p = g.padding();
                p.*member = v;
                g.setPadding(p);
            });
    };
    side("paddingLeft", &LayoutPadding::left);
    side("paddingRight", &LayoutPadding::right);
    side("paddingTop", &LayoutPadding::top);
    side("paddingBottom", &LayoutPadding::bottom);
    fields.add(
        "childAlignment", [](const T& g) { return static_cast<int>(g.childAlignment()); },
        [](T& g, int v) { g.setChildAlignment(static_cast<ChildAlignment>(v)); });
}

} // namespace engine::ui

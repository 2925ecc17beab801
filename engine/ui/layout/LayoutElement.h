#pragma once
// LayoutElement: sizes of its object set by hand for the parent's layout,
// over the sizes other sources give (priority 1 by default; a group offers
// at priority 0). A size below 0 means "not set". With ignoreLayout the
// object takes no part in its parent's layout: the parent neither counts
// nor places it. Every change marks the layout for rebuild.
#include "engine/ui/UIBehaviour.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

class RectTransform;

class LayoutElement : public UIBehaviour, public LayoutSizeSource, public LayoutIgnorer {
public:
    LayoutElement() = default;
    LayoutElement(const LayoutElement&) = default;

    bool ignoreLayout() const override { return m_ignore; }
    void setIgnoreLayout(bool v) { set(m_ignore, v); }
    float minWidth() const override { return m_min[0]; }
    void setMinWidth(float v) { set(m_min[0], v); }
    float minHeight() const override { return m_min[1]; }
    void setMinHeight(float v) { set(m_min[1], v); }
    float preferredWidth() const override { return m_preferred[0]; }
    void setPreferredWidth(float v) { set(m_preferred[0], v); }
    float preferredHeight() const override { return m_preferred[1]; }
    void setPreferredHeight(float v) { set(m_preferred[1], v); }
    float flexibleWidth() const override { return m_flexible[0]; }
    void setFlexibleWidth(float v) { set(m_flexible[0], v); }
    float flexibleHeight() const override { return m_flexible[1]; }
    void setFlexibleHeight(float v) { set(m_flexible[1], v); }
    int layoutPriority() const override { return m_priority; }
    void setLayoutPriority(int v) { set(m_priority, v); }

    void calculateLayoutInputHorizontal() override {}
    void calculateLayoutInputVertical() override {}

    void onEnable() override { setDirty(); }
    void onDisable() override { setDirty(true); }
    void onTransformParentChanged() override { setDirty(); }
    void onValidate() override { setDirty(); }

private:
    // Marks the parent's layout (and this object's own drivers) for rebuild.
    void setDirty(bool evenWhenDisabled = false);
    template <typename T>
    void set(T& field, const T& value) {
        if (field == value) return;
        field = value;
        setDirty();
    }

    bool m_ignore = false;
    float m_min[2] = {-1, -1};
    float m_preferred[2] = {-1, -1};
    float m_flexible[2] = {-1, -1};
    int m_priority = 1;
};

} // namespace engine::ui

#pragma once
// The roles a component can play in the layout pass (see LayoutRebuild.h):
//
// - LayoutSizeSource: offers its object's minimum, preferred and flexible
//   size on each axis to the layout of the parent; -1 means "no value"
//   (another source, or the default, decides). Inputs are computed
//   horizontal first, then vertical (a height may depend on the width).
// - LayoutDriver: sets rectangles, horizontal step before vertical. A
//   group sets its children's; a SelfLayoutDriver (a fitter) sets its own.
// - LayoutIgnorer: when ignoreLayout() is true, the object takes no part in
//   its parent's layout (the parent neither reads nor places it).
//
// The interfaces live with the UI model so that its own components (texts)
// can offer sizes; the layout pass itself is in engine/ui/layout.
namespace engine::ui {

class RectTransform;

// Marks a rectangle's layout for rebuild from the UI model (a graphic whose
// size preference changed). The layout pass installs the handler; without
// one, marking does nothing.
class LayoutMarks {
public:
    using Handler = void (*)(RectTransform*);
    static void setHandler(Handler h) { s_handler = h; }
    static void mark(RectTransform* rect) {
        if (s_handler) s_handler(rect);
    }

private:
    inline static Handler s_handler = nullptr;
};

class LayoutSizeSource {
public:
    virtual ~LayoutSizeSource() = default;
    virtual void calculateLayoutInputHorizontal() = 0;
    virtual void calculateLayoutInputVertical() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    // Among the sources of one object, the higher priority's value wins.
    virtual int layoutPriority() const = 0;
};

class LayoutDriver {
public:
    virtual ~LayoutDriver() = default;
    virtual void setLayoutHorizontal() = 0;
    virtual void setLayoutVertical() = 0;
};

class SelfLayoutDriver : public LayoutDriver {};

class LayoutIgnorer {
public:
    virtual ~LayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// Inner margins of a layout group, in UI units.
struct LayoutPadding {
    LayoutPadding() = default;
    LayoutPadding(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const LayoutPadding&) const = default;
};

} // namespace engine::ui

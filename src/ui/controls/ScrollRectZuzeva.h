#pragma once
// ScrollRectZuzeva: the engine's scroll view with its drags and position
// changes forwarded to scripts. Begin drag and drag run the view's own step,
// then DragAction(e); end drag the view's step, then DragEndAction(e); every
// change of the scroll position (drag, inertia, elastic return) calls
// DragAction with no event. Destroyed, it takes back only its own
// value-changed listener: listeners others added stay.
#include "ui/controls/UIDelegates.h"

#include "engine/ui/controls/ScrollView.h"

namespace Client::UI {

class ScrollRectZuzeva : public engine::ui::ScrollView {
public:
    PointerEventDataDelegate DragAction;
    PointerEventDataDelegate DragEndAction;

    ScrollRectZuzeva() = default;
    ScrollRectZuzeva(const ScrollRectZuzeva& o) : ScrollView(o) {}

    void onBeginDrag(engine::ui::PointerEventData& e) override;
    void onDrag(engine::ui::PointerEventData& e) override;
    void onEndDrag(engine::ui::PointerEventData& e) override;

    void awake() override;
    void onDestroy() override;

private:
    void OnScValueChanged(glm::vec2 offset);
    int m_listener = 0;
};

} // namespace Client::UI

#pragma once
// DragZuzeva: a drag-and-drop slot. A drag from a slot shows its ghost
// object, which follows the pointer on the plane of the rect transform under
// the pointer; the slot found under the ghost (by a raycast over every
// raycaster, front-most hit first) is reported by its index and site. A drop
// on a slot, and the pointer entering or leaving a slot during a drag, are
// reported the same way. A drag is in progress while the ghost is active;
// slots sharing one ghost see the same state. Losing the application's
// focus ends a drag as its end-drag step would.
#include "ui/controls/UIDelegates.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/ApplicationFocus.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

namespace Client::UI {

class DragZuzeva : public engine::ui::UIBehaviour,
                   public engine::ui::BeginDragHandler,
                   public engine::ui::DragHandler,
                   public engine::ui::EndDragHandler,
                   public engine::ui::DropHandler,
                   public engine::ui::PointerEnterHandler,
                   public engine::ui::PointerExitHandler {
public:
    NoneParamDelegate DragStart;
    DragDelegate Draging;
    NoneParamDelegate DragEnd;
    DragDelegate Drop;
    DragDelegate PointerEnter;
    NoneParamDelegate PointerExit;
    int index = 0;
    int siteIndex = 0;
    bool isMove = true;
    engine::Ref<engine::SceneObject> m_dragObject;

    DragZuzeva() = default;
    // A copy takes the slot's settings, not the callbacks (scripts set them)
    // nor a drag in progress.
    DragZuzeva(const DragZuzeva& o)
        : UIBehaviour(o), index(o.index), siteIndex(o.siteIndex), isMove(o.isMove), m_dragObject(o.m_dragObject) {}

    virtual void OnBeginDrag(engine::ui::PointerEventData& e);
    virtual void OnDrag(engine::ui::PointerEventData& e);
    // Without an event (focus loss) the same step runs.
    virtual void OnEndDrag(engine::ui::PointerEventData* e);
    virtual void OnDrop(engine::ui::PointerEventData& e);
    virtual void OnPointerEnter(engine::ui::PointerEventData& e);
    virtual void OnPointerExit(engine::ui::PointerEventData& e);
    void OnApplicationFocus(bool focus);

    void handleBeginDrag(engine::ui::PointerEventData& e) override { OnBeginDrag(e); }
    void handleDrag(engine::ui::PointerEventData& e) override { OnDrag(e); }
    void handleEndDrag(engine::ui::PointerEventData& e) override { OnEndDrag(&e); }
    void handleDrop(engine::ui::PointerEventData& e) override { OnDrop(e); }
    void handlePointerEnter(engine::ui::PointerEventData& e) override { OnPointerEnter(e); }
    void handlePointerExit(engine::ui::PointerEventData& e) override { OnPointerExit(e); }

    // The id of the slot last found under the ghost, 0 when none.
    int lastId() const { return m_id; }
    engine::ui::RectTransform* dragPlane() const { return m_dragTransform.get(); }

    void onEnable() override;
    void onDisable() override;

private:
    bool ghostActive() const;
    void SetDraggedPosition(engine::ui::PointerEventData& e);

    engine::Ref<engine::ui::RectTransform> m_dragTransform;
    int m_id = 0;
    engine::ui::ApplicationFocusListener m_focus;
};

} // namespace Client::UI

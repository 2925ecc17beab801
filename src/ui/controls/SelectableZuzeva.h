#pragma once
// SelectableZuzeva: the base of the game's press-scaling controls. It hands
// the event system's pointer events to callbacks that scripts assign, plays
// a short scale animation on press and release, and throttles clicks and
// presses on real time (seconds since start-up, unaffected by the time
// scale or pauses):
//
// - click: dropped when less than clickInterval (0.1 s) after the last
//   accepted click; the last click time starts at 0, so a click in the
//   first 0.1 s after start-up is dropped too. Any button may click.
// - press (primary button only): dropped whole, state and animation
//   included, when less than clickInterval after the last release;
//   otherwise pointer inside and down, PointerDown(not dragging) and a
//   tween of the scaled transform to (1 - scaleFactor) = 1.1 times its rest
//   scale (x and y; z becomes 1) over 0.1 s.
// - release (primary button only): never dropped; PointerUp(not dragging),
//   pointer inside and down cleared, and a tween to 0.9 times the rest scale
//   and back to it, 0.1 s each.
// - enter / exit: PointerEnter(true) / PointerExit(false).
//
// Interactability (its own flag and the canvas groups above) is reported by
// IsInteractable only: the handlers call their callbacks either way.
#include "core/Delegates.h"

#include "engine/core/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIBehaviour.h"

#include <glm/glm.hpp>

#include <vector>

namespace Client::UI {

class SelectableZuzeva : public engine::ui::UIBehaviour,
                         public engine::ui::PointerDownHandler,
                         public engine::ui::PointerUpHandler,
                         public engine::ui::PointerEnterHandler,
                         public engine::ui::PointerExitHandler,
                         public engine::ui::PointerClickHandler {
public:
    Client::Library::BoolAction PointerClick;
    Client::Library::BoolAction PointerDown;
    Client::Library::BoolAction PointerUp;
    Client::Library::BoolAction PointerEnter;
    Client::Library::BoolAction PointerExit;

    bool interactable = true;
    engine::Ref<engine::ui::Graphic> targetGraphic;
    bool playScaleAnim = true;
    engine::Ref<engine::Transform> mScaleTransform;
    bool _groupsAllowInteraction = true;
    std::vector<engine::ui::CanvasGroup*> _canvasGroupCache;
    const float scaleFactor = -0.1f;
    const float clickInterval = 0.1f;
    glm::vec3 initScale{1.0f};

    SelectableZuzeva() = default;
    SelectableZuzeva(const SelectableZuzeva& o);

    bool IsPointerInside() const { return m_isPointerInside; }
    bool IsPointerDown() const { return m_isPointerDown; }

    engine::ui::Graphic* TargetGraphic() const { return targetGraphic.get(); }
    // An absent graphic is ignored.
    void SetTargetGraphic(engine::ui::Graphic* g);
    bool Interactable() const { return interactable; }
    void SetInteractable(bool v);

    virtual bool IsInteractable() const;
    virtual bool IsActiveAndInteractable() const;
    virtual void OnPointerClick(engine::ui::PointerEventData& e);
    virtual void OnPointerDown(engine::ui::PointerEventData& e);
    virtual void OnPointerUp(engine::ui::PointerEventData& e);
    virtual void OnPointerEnter(engine::ui::PointerEventData& e);
    virtual void OnPointerExit(engine::ui::PointerEventData& e);

    void handlePointerClick(engine::ui::PointerEventData& e) override { OnPointerClick(e); }
    void handlePointerDown(engine::ui::PointerEventData& e) override { OnPointerDown(e); }
    void handlePointerUp(engine::ui::PointerEventData& e) override { OnPointerUp(e); }
    void handlePointerEnter(engine::ui::PointerEventData& e) override { OnPointerEnter(e); }
    void handlePointerExit(engine::ui::PointerEventData& e) override { OnPointerExit(e); }

    // The transform the animation scales: mScaleTransform, else the own one.
    engine::Transform* scaledTransform() const;
    // Real time of the last accepted click and of the last release.
    float lastClickTime() const { return _lastClickTime; }
    float lastUpTime() const { return _lastUpTime; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onCanvasGroupChanged() override;

private:
    void ClearState();
    void _ShowButtonAnim(float scaleRatio, bool revert, float duration);

    bool m_isPointerInside = false;
    bool m_isPointerDown = false;
    float _lastClickTime = 0;
    float _lastUpTime = 0;
};

} // namespace Client::UI

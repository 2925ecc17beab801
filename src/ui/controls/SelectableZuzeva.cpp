/*
 * Implements the pointer handlers, the scale animation and the interactability test. The scale
 * rests on initScale: awake records it, _ShowButtonAnim computes its targets from it, and onEnable
 * puts it back. Interactability rests on a cached flag that onCanvasGroupChanged refreshes by
 * climbing the parents.
 */
#include "ui/controls/SelectableZuzeva.h"

#include "script/TweenUtilsSequences.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/runtime/Time.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Shortcuts.h"
#include "engine/tween/TweenEngine.h"

namespace Client::UI {

using engine::ui::PointerButton;
using engine::ui::PointerEventData;

namespace {
// The primary button: the left mouse button or a touch.
bool primary(const PointerEventData& e) { return e.button == PointerButton::Left; }
float now() { return engine::Time::realtimeSinceStartup(); }
// Callbacks may replace themselves while they run.
void call(const Client::Library::BoolAction& action, bool arg) {
    if (!action) return;
    Client::Library::BoolAction copy = action;
    copy(arg);
}
} // namespace

// Callbacks, pointer state, click and release times and the cached group flag are not copied; they
// start at their defaults.
SelectableZuzeva::SelectableZuzeva(const SelectableZuzeva& o)
    : UIBehaviour(o), interactable(o.interactable), targetGraphic(o.targetGraphic), playScaleAnim(o.playScaleAnim),
      mScaleTransform(o.mScaleTransform), initScale(o.initScale) {}

void SelectableZuzeva::SetTargetGraphic(engine::ui::Graphic* g) {
    // A null is ignored, so this setter can replace the graphic but not clear it.
    if (!g || g == targetGraphic.get()) return;
    targetGraphic = engine::Ref<engine::ui::Graphic>(g);
}

void SelectableZuzeva::SetInteractable(bool v) {
    if (v != interactable) interactable = v;
}

bool SelectableZuzeva::IsInteractable() const { return _groupsAllowInteraction && interactable; }

bool SelectableZuzeva::IsActiveAndInteractable() const { return isActive() && IsInteractable(); }

engine::Transform* SelectableZuzeva::scaledTransform() const {
    if (engine::Transform* t = mScaleTransform.get()) return t;
    return transform();
}

void SelectableZuzeva::OnPointerClick(PointerEventData&) {
    const float t = now();
    // A dropped click does not move the stored time: after one accepted at 5.00 s, a click at 5.06
    // is dropped and one at 5.12 is accepted.
    if (t - _lastClickTime < clickInterval) return;
    _lastClickTime = t;
    call(PointerClick, true);
}

void SelectableZuzeva::OnPointerDown(PointerEventData& e) {
    if (!primary(e)) return;
    // Timed from the last release, even that of a dropped press. After a release at 2.00 s, a
    // press at 2.05 is dropped; if it is released at 2.08, a press at 2.15 is dropped too.
    if (now() - _lastUpTime < clickInterval) return;
    m_isPointerInside = true;
    m_isPointerDown = true;
    call(PointerDown, !e.dragging);
    if (playScaleAnim) _ShowButtonAnim(1 - scaleFactor, false, 0.1f);
}

void SelectableZuzeva::OnPointerUp(PointerEventData& e) {
    if (!primary(e)) return;
    _lastUpTime = now();
    // Runs before the flags are cleared, so the callback still sees IsPointerDown as the press
    // left it.
    call(PointerUp, !e.dragging);
    m_isPointerDown = false;
    m_isPointerInside = false;
    if (playScaleAnim) _ShowButtonAnim(1 + scaleFactor, true, 0.1f);
}

void SelectableZuzeva::OnPointerEnter(PointerEventData&) {
    m_isPointerInside = true;
    call(PointerEnter, m_isPointerInside);
}

void SelectableZuzeva::OnPointerExit(PointerEventData&) {
    m_isPointerInside = false;
    call(PointerExit, false);
}

void SelectableZuzeva::ClearState() {
    m_isPointerInside = false;
    m_isPointerDown = false;
}

void SelectableZuzeva::_ShowButtonAnim(float scaleRatio, bool revert, float duration) {
    engine::Transform* target = scaledTransform();
    if (!target) return;
    auto seq = engine::tween::sequence();
    // Targets derive from the rest scale, not the current one, so quick repeated presses do not
    // add up. With a rest scale of (2, 2, 1), a release goes to (1.8, 1.8, 1) and then back to (2,
    // 2, 1).
    seq->append(
        engine::tween::tweenLocalScale(target, {initScale.x * scaleRatio, initScale.y * scaleRatio, 1.0f}, duration));
    // Without revert the target keeps the new scale, which is how a pressed control stays enlarged
    // until its release.
    if (revert) seq->append(engine::tween::tweenLocalScale(target, initScale, duration));
    Client::Library::TweenUtilsSequences::DoPlay(seq);
}

void SelectableZuzeva::awake() {
    if (!targetGraphic) targetGraphic = engine::Ref<engine::ui::Graphic>(getComponent<engine::ui::Graphic>());
    // Must be read before any animation changes the scale, since this value is what later tweens
    // return to.
    if (engine::Transform* t = scaledTransform()) initScale = t->localScale();
}

void SelectableZuzeva::onEnable() {
    engine::Transform* t = scaledTransform();
    // Undoes a scale left behind if the control was disabled partway through an animation.
    if (t && t->localScale() != initScale) t->setLocalScale(initScale);
    onCanvasGroupChanged();
}

void SelectableZuzeva::onDisable() { ClearState(); }

// Climbs from this object to the root. One non-interactable group blocks the control; a group that
// ignores its parents ends the climb, so a blocking group above it has no effect.
void SelectableZuzeva::onCanvasGroupChanged() {
    bool allow = true;
    for (engine::Transform* t = transform(); t; t = t->parent()) {
        bool stop = false;
        // Emptied at each level, so it holds the enabled groups of one object at a time.
        _canvasGroupCache.clear();
        if (engine::SceneObject* so = t->sceneObject())
            for (auto* g : so->getComponents<engine::ui::CanvasGroup>())
                if (g->enabled()) _canvasGroupCache.push_back(g);
        for (engine::ui::CanvasGroup* g : _canvasGroupCache) {
            if (!g->interactable()) {
                allow = false;
                stop = true;
            }
            if (g->ignoreParentGroups()) stop = true;
        }
        // Tested after the inner loop, so every enabled group on the same object counts before the
        // climb ends.
        if (stop) break;
    }
    if (allow != _groupsAllowInteraction) _groupsAllowInteraction = allow;
}

} // namespace Client::UI

VESK_SERIALIZED_COMPONENT(Client::UI::SelectableZuzeva, "Client.UI.SelectableZuzeva") {
    using S = Client::UI::SelectableZuzeva;
    // The rest scale is not stored; awake reads it from the transform again.
    fields.add("interactable", &S::interactable)
        .add("targetGraphic", &S::targetGraphic)
        .add("playScaleAnim", &S::playScaleAnim)
        .add("mScaleTransform", &S::mScaleTransform);
}

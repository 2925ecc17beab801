/*
 * Runs the row as a small state machine shared by drags and script calls. An accepted drag stores
 * the three places in oldLeftPos, oldCenterPos and oldRightPos; its moves then place the slots
 * relative to these, and its release picks a slide whose targets are the same stored places.
 * isMoving and isTweenering keep a new drag out until the slide's completion callback clears them.
 * Rotations also swap the left, center and right references in that callback, so until then the
 * fields still name the old order.
 */
#include "ui/views/HeroChangePos.h"

#include "ui/views/HeroChangePosItem.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/tween/Shortcuts.h"
#include "engine/ui/RectGeometry.h"

#include <cmath>

namespace Client::UI {

namespace {
bool twoOrMoreTouches() { return engine::Input::touchCount() >= 2; }

// An unset slot counts as inactive, so handleEndDrag treats a missing neighbour like a hidden one.
bool activeSelf(const engine::Ref<engine::ui::RectTransform>& r) {
    const engine::ui::RectTransform* t = r.get();
    return t && t->sceneObject()->activeSelf();
}

void fire(const IntDelegate& d, int code) {
    if (d) {
        IntDelegate call = d; // it may replace itself
        call(code);
    }
}
void fire(const PointerEventDataDelegate& d, engine::ui::PointerEventData& e) {
    if (d) {
        PointerEventDataDelegate call = d;
        call(&e);
    }
}
} // namespace

// Without a camera the screen point itself serves as the world point, with z 0.
glm::vec3 HeroChangePos::worldPointOf(const glm::vec2& screen) const {
    const engine::Camera* cam = uiCamera.get();
    return cam ? cam->screenToWorldPoint(glm::vec3(screen, 0.0f)) : glm::vec3(screen, 0.0f);
}

// The stored places are both the base for DragMove and the targets of the slides, so they must be
// taken while the row is at rest.
void HeroChangePos::rememberPositions() {
    oldLeftPos = left.get() ? left->localPosition() : glm::vec3(0.0f);
    oldCenterPos = center.get() ? center->localPosition() : glm::vec3(0.0f);
    oldRightPos = right.get() ? right->localPosition() : glm::vec3(0.0f);
}

// The active flags set here also decide which way the row may rotate when handleEndDrag reads
// them.
void HeroChangePos::SetData(bool leftHave, bool centerHave, bool rightHave) {
    if (left.get()) left->sceneObject()->setActive(leftHave);
    if (center.get()) center->sceneObject()->setActive(centerHave);
    if (right.get()) right->sceneObject()->setActive(rightHave);
}

// ---- drags ----

void HeroChangePos::handleBeginDrag(engine::ui::PointerEventData& e) {
    if (twoOrMoreTouches() || isMoving || isTweenering) return;
    m_dragAccepted = true;
    isMoving = true;
    rememberPositions();
    uiCamera = engine::Ref<engine::Camera>(e.pressEventCamera());
    startMoveWorldPos = worldPointOf(e.position);
    // Distance from this object to the pressed point; DragMove subtracts it again, so only the
    // pointer's travel moves the row.
    offset = startMoveWorldPos - transform()->position();
    fire(OnBeginDrag, e);
}

void HeroChangePos::handleDrag(engine::ui::PointerEventData& e) {
    if (twoOrMoreTouches() || isTweenering || !m_dragAccepted) return;
    DragMove(e);
    fire(OnDrag, e);
}

void HeroChangePos::DragMove(engine::ui::PointerEventData& e) {
    engine::Camera* cam = uiCamera.get();
    engine::ui::RectTransform* plane = parent.get();
    if (!transform() || !cam) return;
    // This object's own position plus the pointer's travel, which is then projected onto the
    // parent's plane to get x in local units.
    worldPos = worldPointOf(e.position) - offset;
    const glm::vec2 screen = engine::ui::RectGeometry::worldToScreenPoint(cam, worldPos);
    float x = 0;
    if (plane)
        if (auto local = engine::ui::RectGeometry::screenPointToLocalPointInRectangle(*plane, screen, cam))
            x = local->x;
    // With maxDistance 200, an x of 250 becomes 200, and a left slot that began at -300 stands at
    // -100. If the parent is unset or the projection fails, x is 0 and the slots go to their
    // starting x.
    if (std::fabs(x) >= maxDistance) x = x > 0 ? maxDistance : -maxDistance;
    const std::pair<engine::ui::RectTransform*, const glm::vec3*> slots[] = {{left.get(), &oldLeftPos},
                                                                             {center.get(), &oldCenterPos},
                                                                             {right.get(), &oldRightPos}};
    for (const auto& [slot, old] : slots)
        if (slot) slot->setLocalPosition({x + old->x, slot->localPosition().y, 0.0f});
}

void HeroChangePos::handleEndDrag(engine::ui::PointerEventData& e) {
    if (isTweenering || !m_dragAccepted) return;
    if (twoOrMoreTouches()) {
        // The first other finger takes the drag over.
        for (const auto& touch : engine::Input::touches()) {
            if (touch.fingerId == e.pointerId) continue;
            uiCamera = engine::Ref<engine::Camera>(e.pressEventCamera());
            // The travel now counts from where the other finger is. m_dragAccepted stays set and
            // OnEndDrag is not fired, because the drag goes on.
            offset = worldPointOf(touch.position) - transform()->position();
            return;
        }
        return;
    }
    // Set before any slide starts, so that drag events arriving during the slide are refused.
    isTweenering = true;
    m_dragAccepted = false;
    // How far the left slot has moved since the drag began; the three slots move by the same x.
    // With eventDistance 50, a move from -300 to -260 gives 40 and springs back, while one to -220
    // gives 80 and counts as a drag to the right. Exactly 50 still springs back.
    const float d = (left.get() ? left->localPosition().x : 0.0f) - oldLeftPos.x;
    if (std::fabs(d) <= eventDistance) {
        fire(OnMoveStart, 0);
        AutoMoveToOriginal();
    } else if (!activeSelf(left) && !activeSelf(right)) {
        AutoMoveToOriginal();
    } else {
        const int dir = d > 0 ? 1 : -1;
        const bool l = activeSelf(left), r = activeSelf(right);
        // With a single neighbour, only the direction that brings it to the centre rotates: the
        // right hero comes in on a drag to the left, the left hero on a drag to the right.
        if (!l && r) {
            if (dir == -1) {
                fire(OnMoveStart, -1);
                MoveToLeft(nullptr);
            } else {
                AutoMoveToOriginal();
            }
        } else if (l && !r) {
            if (dir == 1) {
                fire(OnMoveStart, 1);
                MoveToRight(nullptr);
            } else {
                AutoMoveToOriginal();
            }
        } else {
            fire(OnMoveStart, dir);
            ChangePos(d);
        }
    }
    fire(OnEndDrag, e);
}

// ---- moves ----

HeroChangePos::TweenPtr HeroChangePos::slide(engine::ui::RectTransform* slot, float x) {
    if (!slot) return nullptr;
    return engine::tween::tweenLocalPositionX(slot, x, tweenerDur);
}

void HeroChangePos::ChangePos(float d) {
    if (d <= 0) MoveToLeft(nullptr);
    else MoveToRight(nullptr);
}

void HeroChangePos::AutoMoveToOriginal() {
    leftMoveTweenter = slide(left.get(), oldLeftPos.x);
    centerMoveTweenter = slide(center.get(), oldCenterPos.x);
    rightMoveTweenter = slide(right.get(), oldRightPos.x);
    // The three slides start together with the same duration, so the right one's completion stands
    // for all of them.
    if (!rightMoveTweenter) return;
    engine::Ref<HeroChangePos> self(this);
    rightMoveTweenter->onComplete([self] {
        HeroChangePos* h = self.get();
        if (!h) return;
        h->isMoving = false;
        fire(h->OnMoveFinished, -1);
        h->isTweenering = false;
    });
}

// Reads left, center and right, so it has to run after a rotation has reassigned them. Slots
// without an item component are skipped.
void HeroChangePos::setItems() {
    const std::pair<engine::ui::RectTransform*, HeroPosEnum> places[] = {{left.get(), HeroPosEnum::Left},
                                                                         {center.get(), HeroPosEnum::Center},
                                                                         {right.get(), HeroPosEnum::Right}};
    for (const auto& [slot, place] : places)
        if (slot)
            if (auto* item = slot->sceneObject()->getComponent<HeroChangePosItem>()) item->pos = place;
}

// Heroes A, B, C become B, C, A: A jumps to the right place without a slide, B slides to the left
// and C to the centre.
void HeroChangePos::MoveToLeft(Client::Library::ActionDelegate onFinished) {
    if (left.get()) left->setLocalPosition(oldRightPos);
    centerMoveTweenter = slide(center.get(), oldLeftPos.x);
    rightMoveTweenter = slide(right.get(), oldCenterPos.x);
    if (!rightMoveTweenter) return;
    engine::Ref<HeroChangePos> self(this);
    auto l = left, c = center, r = right;
    rightMoveTweenter->onComplete([self, l, c, r, onFinished = std::move(onFinished)] {
        // The callback does nothing if the component is gone by the time the slide ends.
        HeroChangePos* h = self.get();
        if (!h) return;
        h->left = c;
        h->center = r;
        h->right = l;
        h->setItems();
        // Both flags are cleared before the listeners run, so a listener may start the next
        // rotation from its callback.
        h->isMoving = false;
        h->isTweenering = false;
        fire(h->OnMoveFinished, 0);
        if (onFinished) onFinished();
    });
}

// The mirror of MoveToLeft: A, B, C become C, A, B. The left slot's slide carries the completion
// here, since the right slot jumps instead of sliding.
void HeroChangePos::MoveToRight(Client::Library::ActionDelegate onFinished) {
    if (right.get()) right->setLocalPosition(oldLeftPos);
    centerMoveTweenter = slide(center.get(), oldRightPos.x);
    leftMoveTweenter = slide(left.get(), oldCenterPos.x);
    if (!leftMoveTweenter) return;
    engine::Ref<HeroChangePos> self(this);
    auto l = left, c = center, r = right;
    leftMoveTweenter->onComplete([self, l, c, r, onFinished = std::move(onFinished)] {
        HeroChangePos* h = self.get();
        if (!h) return;
        h->right = c;
        h->center = l;
        h->left = r;
        h->setItems();
        h->isMoving = false;
        h->isTweenering = false;
        fire(h->OnMoveFinished, 2);
        if (onFinished) onFinished();
    });
}

// Takes the present positions as the three places, so call it with the row at rest; in the middle
// of a slide it would store halfway positions. isMoving keeps drags from beginning until the
// rotation completes.
void HeroChangePos::DoMoveChange(bool toRight, Client::Library::ActionDelegate onFinished) {
    isMoving = true;
    rememberPositions();
    if (toRight) MoveToRight(std::move(onFinished));
    else MoveToLeft(std::move(onFinished));
}

void HeroChangePos::SkillTweener() {
    for (TweenPtr* t : {&leftMoveTweenter, &centerMoveTweenter, &rightMoveTweenter})
        if (*t) (*t)->kill(false);
}

} // namespace Client::UI

// Only the references and settings are registered; the flags, slides and delegates are runtime
// state.
VESK_SERIALIZED_COMPONENT(Client::UI::HeroChangePos, "Client.UI.HeroChangePos") {
    using H = Client::UI::HeroChangePos;
    fields.add("parent", &H::parent)
        .add("left", &H::left)
        .add("center", &H::center)
        .add("right", &H::right)
        .add("maxDistance", &H::maxDistance)
        .add("eventDistance", &H::eventDistance)
        .add("tweenerDur", &H::tweenerDur);
}

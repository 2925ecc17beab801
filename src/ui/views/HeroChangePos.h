#pragma once
// HeroChangePos: up to three heroes in a row (left, centre, right) that the
// player reorders by dragging the row sideways. While the finger moves the
// three slots follow it horizontally, at most maxDistance. On release a
// short drag springs back; a longer one rotates the row one place in the
// drag direction: the slot leaving on one side is put on the other side at
// once, the two others slide over, and when the slide is done left, center
// and right again name the objects standing there and their items are
// rewritten. Scripts listen through the delegate fields and may start a
// rotation themselves (DoMoveChange).
//
// Direction codes of OnMoveStart: 0 spring back, -1 rotate left, 1 rotate
// right. Result codes of OnMoveFinished: -1 spring-back done, 0 rotation
// to the left done, 2 rotation to the right done.
//
// A drag whose begin was refused (a second finger, a move or a slide
// running) moves nothing and is not released either: its steps would act on
// the positions of an earlier drag.
#include "ui/controls/UIDelegates.h"

#include "core/Delegates.h"

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBehaviour.h"

#include <glm/vec3.hpp>

#include <memory>

namespace Client::UI {

class HeroChangePos : public engine::ui::UIBehaviour,
                      public engine::ui::BeginDragHandler,
                      public engine::ui::DragHandler,
                      public engine::ui::EndDragHandler {
public:
    using TweenPtr = std::shared_ptr<engine::tween::Tween>;

    // ---- delegates ----
    PointerEventDataDelegate OnBeginDrag;
    PointerEventDataDelegate OnDrag;
    PointerEventDataDelegate OnEndDrag;
    IntDelegate OnMoveStart;
    IntDelegate OnMoveFinished;

    // ---- settings (screen template) ----
    engine::Ref<engine::ui::RectTransform> parent;
    engine::Ref<engine::ui::RectTransform> left;
    engine::Ref<engine::ui::RectTransform> center;
    engine::Ref<engine::ui::RectTransform> right;
    float maxDistance = 0;
    float eventDistance = 0;
    bool isMoving = false;
    float tweenerDur = 0.3f;
    TweenPtr leftMoveTweenter;
    TweenPtr centerMoveTweenter;
    TweenPtr rightMoveTweenter;

    // Activates or deactivates the objects of left, center and right.
    void SetData(bool leftHave, bool centerHave, bool rightHave);
    // Starts a rotation to the right (toRight) or to the left from where the
    // objects stand now; onFinished runs when it completes.
    void DoMoveChange(bool toRight, Client::Library::ActionDelegate onFinished);
    // Kills the three stored slides without completing them.
    void SkillTweener();

    void handleBeginDrag(engine::ui::PointerEventData& e) override;
    void handleDrag(engine::ui::PointerEventData& e) override;
    void handleEndDrag(engine::ui::PointerEventData& e) override;

private:
    void DragMove(engine::ui::PointerEventData& e);
    void AutoMoveToOriginal();
    void MoveToLeft(Client::Library::ActionDelegate onFinished);
    void MoveToRight(Client::Library::ActionDelegate onFinished);
    void ChangePos(float d);
    void rememberPositions();
    TweenPtr slide(engine::ui::RectTransform* slot, float x);
    void setItems();
    glm::vec3 worldPointOf(const glm::vec2& screen) const;

    glm::vec3 offset{0.0f};
    engine::Ref<engine::Camera> uiCamera;
    glm::vec3 worldPos{0.0f};
    glm::vec3 startMoveWorldPos{0.0f};
    glm::vec3 oldLeftPos{0.0f};
    glm::vec3 oldCenterPos{0.0f};
    glm::vec3 oldRightPos{0.0f};
    bool isTweenering = false;
    bool m_dragAccepted = false; // the current drag began while nothing was moving
};

} // namespace Client::UI

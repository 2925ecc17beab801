/*
 * Moves and zooms the battle camera by tweens while turning the battle root separately, frame by
 * frame. The view methods start position and size tweens and may set _targetPos, which lateUpdate
 * reads to choose between the cast's rotation and none. awake must run before sizes are given,
 * since sizeParam is 1 until then, and the root does not turn until InitRoot has supplied it. UI
 * groups are faded through bit masks over the formation positions.
 */
#include "battle/BattleCamera.h"

#include "script/OrluHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Transform.h"
#include "engine/runtime/Application.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace Client::Library {

// A 1080 by 2400 screen gives 2.222 / 1.778 = 1.25; a 1920 by 1080 one gives about 0.32 and is
// raised to 1. The width test keeps a zero width out of the division.
float BattleAspectFactor() {
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    if (!(w > 0)) return 1;
    return std::max(1.0f, (h / w) / 1.7777778f);
}

// A quaternion and its negation are the same rotation, so a negative dot product means the other
// sign is nearer. Flipping it also keeps the blend of two unit quaternions away from zero length,
// which could not be normalised.
glm::quat NormalisedLerp(const glm::quat& from, const glm::quat& to, float t) {
    glm::quat b = glm::dot(from, to) < 0 ? -to : to;
    return glm::normalize(from * (1 - t) + b * t);
}

void BattleCamera::awake() {
    _camera = engine::Ref<engine::Camera>(getComponent<engine::Camera>());
    sizeParam = BattleAspectFactor();
}

void BattleCamera::InitRoot(engine::Transform* rootTrans) {
    _rootTransform = engine::Ref<engine::Transform>(rootTrans);
    _targetPos = -1;
}

// Groups are only ever appended: registering the same object twice stores two entries, which
// merely sets its alpha twice.
void BattleCamera::AddUINode(int pos, engine::SceneObject* obj) {
    auto it = pos2Bit.find(pos);
    if (it == pos2Bit.end()) return;
    auto* group = OrluHelper::GetOrAddComponent<engine::ui::CanvasGroup>(obj);
    _uiNodes[it->second].emplace_back(group);
}

// The front mask is tested first, and a registered bit in neither mask gets alpha 1. find is used
// so that positions without groups gain no empty entries.
void BattleCamera::SetUINode(int front, float frontOpacity, int back, float backOpacity) {
    if (_uiNodes.empty()) return;
    for (int bit = 1; bit <= 32; bit <<= 1) {
        auto it = _uiNodes.find(bit);
        if (it == _uiNodes.end()) continue;
        const float alpha = (front & bit) ? frontOpacity : (back & bit) ? backOpacity : 1.0f;
        for (const auto& ref : it->second)
            if (auto* group = ref.get()) group->setAlpha(alpha);
    }
}

// Expects the final size: callers have already applied sizeParam, and multiplying here would count
// it twice.
void BattleCamera::TweenSize(float size, float duration) {
    if (auto* cam = _camera.get())
        engine::tween::tweenProperty(cam, &engine::Camera::orthographicSize, &engine::Camera::setOrthographicSize, size,
                                     duration);
}

void BattleCamera::SetView(float height, float size, float duration) {
    _targetPos = -1;
    SetUINode(FRONT_BIT, 1, BACK_BIT, 1);
    engine::tween::tweenLocalPositionX(transform(), 0, duration);
    engine::tween::tweenLocalPositionY(transform(), height, duration);
    TweenSize(size * sizeParam, duration);
}

void BattleCamera::EnemyCastView(int pos, float rotate, float nearSize, float nearHeight, float duration) {
    // The lookup precedes every write, so a bad position throws with the previous view still
    // intact.
    auto it = pos2Bit.find(pos);
    if (it == pos2Bit.end())
        throw std::out_of_range("BattleCamera.EnemyCastView: position " + std::to_string(pos) +
                                " is not a formation position (6 to 10)");
    const int bit = it->second;
    _targetPos = pos;
    _targetQuaternion = engine::Transform::fromEuler({0, rotate, 0});
    float size = nearSize;
    // Back-row casters get a closer view: a nearSize of 5 becomes 3.7, then 4.625 with a sizeParam
    // of 1.25. For position 9 the back mask is 8 ^ 28 = 20, and the caster's own bit falls to
    // SetUINode's default of 1.
    if (pos > 7) {
        size = nearSize - 1.3f;
        SetUINode(FRONT_BIT, 0, bit ^ BACK_BIT, 1);
    } else {
        SetUINode(bit ^ FRONT_BIT, 1, BACK_BIT, 1);
    }
    engine::tween::tweenLocalPositionY(transform(), nearHeight, duration);
    TweenSize(size * sizeParam, duration);
}

// _targetPos is left alone, so a turn begun by EnemyCastView carries on during the hit zoom.
void BattleCamera::HitEnemyView(float size, float offsetX, float offsetY, float duration) {
    engine::tween::tweenLocalPositionX(transform(), offsetX, duration);
    engine::tween::tweenLocalPositionY(transform(), offsetY, duration);
    TweenSize(size * sizeParam, duration);
}

void BattleCamera::PlayBattleStartAnim(float, float toSize, float) {
    if (auto* cam = _camera.get()) cam->setOrthographicSize(toSize * sizeParam);
}

void BattleCamera::PlayBossEnterAnim(float fromSize, float toSize, float duration) {
    if (auto* cam = _camera.get()) cam->setOrthographicSize(fromSize * sizeParam);
    TweenSize(toSize * sizeParam, duration);
}

// Size tweens belong to the camera and position tweens to the transform, hence two kills. The
// root's rotation is not reset here; lateUpdate eases it back once _targetPos is -1. Group alphas
// stay as last set.
void BattleCamera::RevertCamera() {
    auto& tweens = engine::tween::TweenEngine::instance();
    if (auto* cam = _camera.get()) tweens.kill(cam, true);
    if (auto* t = transform()) tweens.kill(t, true);
    _targetPos = -1;
}

void BattleCamera::lateUpdate() {
    engine::Transform* root = _rootTransform.get();
    if (!root) return;
    // Each frame covers a fixed share of what remains, without frame time: at 0.2, about 11
    // percent of a small turn is left after ten frames.
    if (_targetPos == -1) root->setRotation(NormalisedLerp(root->rotation(), glm::quat(1, 0, 0, 0), 0.2f));
    else root->setRotation(NormalisedLerp(root->rotation(), _targetQuaternion, 0.3f));
}

void BattleCamera::onDestroy() { RevertCamera(); }

} // namespace Client::Library

VESK_SERIALIZED_COMPONENT(Client::Library::BattleCamera, "Client.Library.BattleCamera") {}

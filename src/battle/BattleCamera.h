#pragma once
// The battle camera's framing, on the object of the battle's orthographic
// camera. The scripts register the UI groups of the five enemy formation
// positions (6 to 10; 6 and 7 are the front row, 8 to 10 the back row),
// frame the whole formation, zoom onto a casting enemy (turning the battle
// root towards the cast and hiding the front row's groups when the caster
// stands behind it), zoom onto a hit, play the battle-start and boss-entry
// zooms, and put the camera back.
//
// Every size given is a design-time orthographic size, multiplied by the
// aspect factor max(1, (screen height / screen width) / (16 / 9)) taken when
// the component is created, so tall screens see the width of a 16:9 one.
// Moves tween the camera object's local x and y, sizes the camera's
// orthographic size, with the tween engine's default ease; a new tween does
// not stop the running ones, RevertCamera completes and kills them. After
// all updates, every frame, the root's world rotation eases towards the
// cast's yaw (0.3 of the way per frame) or back to none (0.2 per frame).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"

#include <glm/gtc/quaternion.hpp>

#include <map>
#include <vector>

namespace Client::Library {

class BattleCamera : public engine::Component {
public:
    static constexpr int FRONT_BIT = 3; // positions 6 and 7
    static constexpr int BACK_BIT = 28; // positions 8, 9 and 10

    void InitRoot(engine::Transform* rootTrans);
    // Registers the object's canvas group (added when it has none) under the
    // position's bit; a position other than 6 to 10 is ignored.
    void AddUINode(int pos, engine::SceneObject* obj);
    void SetView(float height, float size, float duration);
    // Throws std::out_of_range for a position other than 6 to 10, changing nothing.
    void EnemyCastView(int pos, float rotate, float nearSize, float nearHeight, float duration);
    void HitEnemyView(float size, float offsetX, float offsetY, float duration);
    // Sets the size to toSize at once; fromSize and duration have no effect.
    void PlayBattleStartAnim(float fromSize, float toSize, float duration);
    void PlayBossEnterAnim(float fromSize, float toSize, float duration);
    void RevertCamera();
    // As RevertCamera; the UI groups stay registered.
    void Clear() { RevertCamera(); }

    float SizeParam() const { return sizeParam; }
    int TargetPos() const { return _targetPos; }
    glm::quat TargetQuaternion() const { return _targetQuaternion; }

    void awake() override;
    void lateUpdate() override;
    void onDestroy() override;

private:
    void SetUINode(int front, float frontOpacity, int back, float backOpacity);
    void TweenSize(float size, float duration);

    engine::Ref<engine::Transform> _rootTransform;
    engine::Ref<engine::Camera> _camera;
    std::map<int, std::vector<engine::Ref<engine::ui::CanvasGroup>>> _uiNodes;
    const std::map<int, int> pos2Bit{{6, 1}, {7, 2}, {8, 4}, {9, 8}, {10, 16}};
    int _targetPos = -1;
    glm::quat _targetQuaternion{1, 0, 0, 0};
    float sizeParam = 1;
};

// max(1, (screen height / screen width) / 1.7777778), in single precision.
float BattleAspectFactor();

// The normalised linear interpolation between two rotations, the short way round.
glm::quat NormalisedLerp(const glm::quat& from, const glm::quat& to, float t);

} // namespace Client::Library

#pragma once
// Transform and layout members of OrluHelper. The Check/Reset pairs read a
// quantity into a new value wrapper and write a wrapper back; the Set and
// Get members take and give plain numbers, several of them skipping the
// write when the value is already in place (exact comparison of the listed
// components, so the engine sees no change).
//
// "rect of obj": the rect transform of the scene object obj. An absent
// transform, rect transform or wrapper throws std::invalid_argument with
// nothing written; so does a rect routine on an object with a plain
// transform, except SetGameObjectSizeDelta and SetImageHeight, which then do
// nothing. Euler angles are degrees in the engine's order.
#include "script/QuaternionForLua.h"
#include "script/Vector2ForLua.h"
#include "script/Vector3ForLua.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"

#include <memory>

namespace Client::Library {

class OrluHelperTransform {
public:
    using V2 = std::shared_ptr<Vector2ForLua>;
    using V3 = std::shared_ptr<Vector3ForLua>;
    using Q = std::shared_ptr<QuaternionForLua>;
    using Rect = engine::ui::RectTransform;

    // Transform quantities.
    static V3 CheckLocalPosition(engine::Transform* t);
    static void ResetLocalPosition(engine::Transform* t, const V3& localPosition);
    static V3 CheckPosition(engine::Transform* t);
    static void ResetPosition(engine::Transform* t, const V3& position);
    static V3 CheckLocalScale(engine::Transform* t);
    static void ResetLocalScale(engine::Transform* t, const V3& localScale);
    static V3 CheckScale(engine::Transform* t);
    static Q CheckLocalRotation(engine::Transform* t);
    static void ResetLocalRotation(engine::Transform* t, const Q& quatenerion);
    static Q CheckRotation(engine::Transform* t);
    static void ResetRotation(engine::Transform* t, const Q& quatenerion);
    static V3 CheckRight(engine::Transform* t);
    // Turns the transform the shortest way so its x axis points along right; a zero vector throws.
    static void ResetRight(engine::Transform* t, const V3& right);
    static V3 CheckUp(engine::Transform* t);
    static void ResetUp(engine::Transform* t, const V3& up);

    // Rect transform quantities.
    static V2 CheckAnchoredPosition(Rect* t);
    static void ResetAnchoredPosition(Rect* t, const V2& anchoredPosition);
    static V3 CheckAnchoredPosition3D(Rect* t);
    static void ResetAnchoredPosition3D(Rect* t, const V3& anchoredPosition3D);
    static V2 CheckAnchoredMax(Rect* t);
    static void ResetAnchoredMax(Rect* t, const V2& anchoredMax);
    static V2 CheckAnchoredMin(Rect* t);
    static void ResetAnchoredMin(Rect* t, const V2& anchoredMin);
    static V2 CheckOffsetMax(Rect* t);
    static void ResetOffsetMax(Rect* t, const V2& offsetMax);
    static V2 CheckOffsetMin(Rect* t);
    static void ResetOffsetMin(Rect* t, const V2& offsetMin);
    static V2 CheckPivot(Rect* t);
    static void ResetPivot(Rect* t, const V2& pivot);
    static V2 CheckSizeDelta(Rect* t);
    static void ResetSizeDelta(Rect* t, const V2& sizeDelta);
    // World Euler angles.
    static V3 CheckEulerAngles(Rect* t);
    static void ResetEulerAngles(Rect* t, const V3& eulerAngles);

    // Set and Get.
    static void SetAnchoredPosition(engine::SceneObject* obj, float x, float y);
    static void SetlocalScale(engine::SceneObject* obj, float x, float y, float z);
    // Unchanged test on local scale x and y; else (xScale, yScale, 1).
    static void SetScale(engine::SceneObject* obj, float xScale, float yScale);
    static void SetPosition(engine::SceneObject* obj, float x, float y, float z);
    static void SetRotation(engine::SceneObject* obj, float xRotate, float yRotate, float zRotate);
    // Unchanged test on world x and y; the world z stays.
    static void SetGlobalPosition(engine::SceneObject* obj, float x, float y);
    static void SetGlobalPositionY(engine::SceneObject* obj, float y);
    static void SetTransformPosition(engine::SceneObject* obj, float x, float y, float z);
    static void SetTransformRotation(engine::SceneObject* obj, float xRotate, float yRotate, float zRotate);
    // World x and y of trans, own world z; nothing for an absent trans.
    static void SetPosToTransformXY(engine::SceneObject* obj, engine::Transform* trans);
    static void SetUIReverse(engine::Transform* tf);
    static void SetUILocalScale(Rect* rect, float scale);
    static void SetUILocalPosition(engine::Transform* transform, float x, float y);
    static void SetUISizeDelta(Rect* rect, float x, float y);
    static void SetGameObjectSizeDelta(engine::SceneObject* gameObject, float x, float y);
    static void SetImageHeight(engine::SceneObject* obj, float height);
    static void SetUIDefaultRectTransform(Rect* rect);
    static void SetRectTransformPivot(Rect* trans, float x, float y);
    // type 1, 2, 3: x, y, z; anything else 0.
    static float GetLocalPosition(engine::Transform* trans, int type);
    static float GetLocalEulerAngles(Rect* trans, int type);
    // type 1, 2: x, y; anything else 0.
    static float GetAnchoredPosition(Rect* trans, int type);
};

} // namespace Client::Library

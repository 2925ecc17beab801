/*
 * Reads and writes scene transforms and UI rect transforms for scripts, with no state of its own.
 * The Check and Reset routines pass a quantity through a shared wrapper object, while the Set and
 * Get routines use plain numbers. Targets go through need or rectOf first, which throw with the
 * routine's name in the text, apart from a few routines that return quietly. Setting a right or up
 * axis goes through fromTo, which turns a direction into a rotation.
 */
#include "script/OrluHelperTransform.h"

#include "script/OrluHelper.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Client::Library {

namespace {
using engine::SceneObject;
using engine::Transform;
using Rect = engine::ui::RectTransform;

// Treats a null pointer and a destroyed object alike, and returns the pointer so that the check
// can sit in front of a call chain.
template <typename T>
T* need(T* t, const char* routine, const char* what) {
    if (!t || t->isDestroyed())
        throw std::invalid_argument(std::string("OrluHelper.") + routine + ": " + what + " is null");
    return t;
}
// The reference points into the object held by w, so it is valid while the caller's shared pointer
// keeps that object alive.
template <typename W>
const W& needWrapper(const std::shared_ptr<W>& w, const char* routine, const char* what) {
    if (!w) throw std::invalid_argument(std::string("OrluHelper.") + routine + ": " + what + " is null");
    return *w;
}
// The rect transform of obj; throws for a plain transform.
Rect* rectOf(SceneObject* obj, const char* routine) {
    // obj has to be checked before obj->transform() is evaluated on the next line.
    need(obj, routine, "obj");
    Rect* r = engine::ui::asRect(obj->transform());
    if (!r) throw std::invalid_argument(std::string("OrluHelper.") + routine + ": obj has no rect transform");
    return r;
}

// The shortest turn taking unit vector a to direction b.
glm::quat fromTo(const glm::vec3& a, const glm::vec3& bRaw, const char* routine) {
    // a must already have length 1, as it is not normalized here; bRaw may have any finite length
    // above zero.
    const float len = glm::length(bRaw);
    // Written as !(len > 0) so that a NaN length is rejected too; the isfinite test catches
    // infinite lengths.
    if (!(len > 0.0f) || !std::isfinite(len))
        throw std::invalid_argument(std::string("OrluHelper.") + routine + ": the direction is zero or not finite");
    const glm::vec3 b = bRaw / len;
    const float d = glm::dot(a, b);
    // Near -1 both 1 + d and the cross product approach zero, so the general formula below would
    // normalize an almost zero quaternion.
    if (d < -0.999999f) {
        // Opposite: half a turn about any axis at right angles to a.
        glm::vec3 axis = glm::cross(glm::vec3(0, 0, 1), a);
        // The cross product with z vanishes when a lies along z, so y is the fallback. For a =
        // (1,0,0) the first try already gives (0,1,0).
        if (glm::length(axis) < 1e-6f) axis = glm::cross(glm::vec3(0, 1, 0), a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    const glm::vec3 c = glm::cross(a, b);
    // (1 + cos, sin * axis) is a multiple of the half-angle quaternion, so normalizing is enough
    // and no trigonometry is needed. From x to y, d = 0 and c = (0,0,1) give (1,0,0,1), normalized
    // to about (0.707,0,0,0.707): 90 degrees about z.
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

glm::quat euler(float x, float y, float z) { return Transform::fromEuler({x, y, z}); }

// type counts from 1 while the vector index counts from 0; the range test keeps the index within
// 0..2.
float component(const glm::vec3& v, int type) { return type >= 1 && type <= 3 ? v[type - 1] : 0.0f; }
} // namespace

using T = OrluHelperTransform;

T::V3 T::CheckLocalPosition(Transform* t) {
    return Vector3ForLua::CreateVector3ForLua(need(t, "CheckLocalPosition", "transform")->localPosition());
}
// Both checks finish before the setter is entered, so a missing wrapper leaves the transform as it
// was. The other Reset routines follow the same pattern.
void T::ResetLocalPosition(Transform* t, const V3& v) {
    need(t, "ResetLocalPosition", "transform")
        ->setLocalPosition(needWrapper(v, "ResetLocalPosition", "localPosition").ToVector3());
}
T::V3 T::CheckPosition(Transform* t) {
    return Vector3ForLua::CreateVector3ForLua(need(t, "CheckPosition", "transform")->position());
}
void T::ResetPosition(Transform* t, const V3& v) {
    need(t, "ResetPosition", "transform")->setPosition(needWrapper(v, "ResetPosition", "position").ToVector3());
}
T::V3 T::CheckLocalScale(Transform* t) {
    return Vector3ForLua::CreateVector3ForLua(need(t, "CheckLocalScale", "transform")->localScale());
}
void T::ResetLocalScale(Transform* t, const V3& v) {
    need(t, "ResetLocalScale", "transform")->setLocalScale(needWrapper(v, "ResetLocalScale", "localScale").ToVector3());
}
// Reads the combined scale including the parents, unlike CheckLocalScale. It has no Reset
// counterpart.
T::V3 T::CheckScale(Transform* t) {
    return Vector3ForLua::CreateVector3ForLua(need(t, "CheckScale", "transform")->lossyScale());
}
T::Q T::CheckLocalRotation(Transform* t) {
    return QuaternionForLua::CreateQuaternionForLua(need(t, "CheckLocalRotation", "transform")->localRotation());
}
void T::ResetLocalRotation(Transform* t, const Q& q) {
    need(t, "ResetLocalRotation", "transform")
        ->setLocalRotation(needWrapper(q, "ResetLocalRotation", "quatenerion").ToQuaternion());
}
T::Q T::CheckRotation(Transform* t) {
    return QuaternionForLua::CreateQuaternionForLua(need(t, "CheckRotation", "transform")->rotation());
}
void T::ResetRotation(Transform* t, const Q& q) {
    need(t, "ResetRotation", "transform")->setRotation(needWrapper(q, "ResetRotation", "quatenerion").ToQuaternion());
}
T::V3 T::CheckRight(Transform* t) {
    return Vector3ForLua::CreateVector3ForLua(need(t, "CheckRight", "transform")->right());
}
// The turn is measured from the world x axis, not from the transform's present right axis, and
// replaces the whole world rotation. Any earlier roll about the axis is therefore lost.
void T::ResetRight(Transform* t, const V3& v) {
    need(t, "ResetRight", "transform");
    t->setRotation(fromTo({1, 0, 0}, needWrapper(v, "ResetRight", "right").ToVector3(), "ResetRight"));
}
T::V3 T::CheckUp(Transform* t) { return Vector3ForLua::CreateVector3ForLua(need(t, "CheckUp", "transform")->up()); }
void T::ResetUp(Transform* t, const V3& v) {
    need(t, "ResetUp", "transform");
    // As in ResetRight, but from the world y axis; straight down becomes a half turn about the x
    // axis.
    t->setRotation(fromTo({0, 1, 0}, needWrapper(v, "ResetUp", "up").ToVector3(), "ResetUp"));
}

// Defines one Check/Reset pair for a rect quantity. Name is pasted into the method names and the
// error text, Make builds the wrapper, To is the wrapper's conversion method, and Arg names the
// missing argument in the exception.
#define VESK_RECT_PAIR(Name, Getter, Setter, Wrapper, Make, To, Arg)                              \
    T::Wrapper T::Check##Name(Rect* t) { return Make(need(t, "Check" #Name, "rect")->Getter()); } \
    void T::Reset##Name(Rect* t, const Wrapper& v) {                                              \
        need(t, "Reset" #Name, "rect")->Setter(needWrapper(v, "Reset" #Name, Arg).To());          \
    }
// Name is the script-facing spelling and can differ from the engine's: AnchoredMax and AnchoredMin
// access anchorMax and anchorMin. Each pair also needs its declarations in the header.
VESK_RECT_PAIR(AnchoredPosition, anchoredPosition, setAnchoredPosition, V2, Vector2ForLua::CreateVector2ForLua,
               ToVector2, "anchoredPosition")
VESK_RECT_PAIR(AnchoredPosition3D, anchoredPosition3D, setAnchoredPosition3D, V3, Vector3ForLua::CreateVector3ForLua,
               ToVector3, "anchoredPosition3D")
VESK_RECT_PAIR(AnchoredMax, anchorMax, setAnchorMax, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "anchoredMax")
VESK_RECT_PAIR(AnchoredMin, anchorMin, setAnchorMin, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "anchoredMin")
VESK_RECT_PAIR(OffsetMax, offsetMax, setOffsetMax, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "offsetMax")
VESK_RECT_PAIR(OffsetMin, offsetMin, setOffsetMin, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "offsetMin")
VESK_RECT_PAIR(Pivot, pivot, setPivot, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "pivot")
VESK_RECT_PAIR(SizeDelta, sizeDelta, setSizeDelta, V2, Vector2ForLua::CreateVector2ForLua, ToVector2, "sizeDelta")
VESK_RECT_PAIR(EulerAngles, eulerAngles, setEulerAngles, V3, Vector3ForLua::CreateVector3ForLua, ToVector3,
               "eulerAngles")
#undef VESK_RECT_PAIR

void T::SetAnchoredPosition(SceneObject* obj, float x, float y) {
    rectOf(obj, "SetAnchoredPosition")->setAnchoredPosition({x, y});
}

// Works on plain transforms as well, and writes without an unchanged test.
void T::SetlocalScale(SceneObject* obj, float x, float y, float z) {
    need(obj, "SetlocalScale", "obj")->transform()->setLocalScale({x, y, z});
}

void T::SetScale(SceneObject* obj, float xScale, float yScale) {
    Rect* r = rectOf(obj, "SetScale");
    const glm::vec3 s = r->localScale();
    // z takes no part in the test. With a scale of (2,2,3), a call with 2, 2 leaves z at 3, while
    // a call with 2, 1 writes (2,1,1).
    if (s.x == xScale && s.y == yScale) return;
    r->setLocalScale({xScale, yScale, 1.0f});
}

// Works in local space and needs a rect transform; SetTransformPosition does the same for any
// transform.
void T::SetPosition(SceneObject* obj, float x, float y, float z) {
    Rect* r = rectOf(obj, "SetPosition");
    const glm::vec3 p = r->localPosition();
    if (p.x == x && p.y == y && p.z == z) return;
    r->setLocalPosition({x, y, z});
}

void T::SetRotation(SceneObject* obj, float xRotate, float yRotate, float zRotate) {
    rectOf(obj, "SetRotation")->setLocalRotation(euler(xRotate, yRotate, zRotate));
}

void T::SetGlobalPosition(SceneObject* obj, float x, float y) {
    Rect* r = rectOf(obj, "SetGlobalPosition");
    const glm::vec3 p = r->position();
    if (p.x == x && p.y == y) return;
    // Writes back the world z just read, so depth is kept while x and y move.
    r->setPosition({x, y, p.z});
}

void T::SetGlobalPositionY(SceneObject* obj, float y) {
    Rect* r = rectOf(obj, "SetGlobalPositionY");
    const glm::vec3 p = r->position();
    if (p.y == y) return;
    r->setPosition({p.x, y, p.z});
}

void T::SetTransformPosition(SceneObject* obj, float x, float y, float z) {
    Transform* t = need(obj, "SetTransformPosition", "obj")->transform();
    const glm::vec3 p = t->localPosition();
    if (p.x == x && p.y == y && p.z == z) return;
    t->setLocalPosition({x, y, z});
}

void T::SetTransformRotation(SceneObject* obj, float xRotate, float yRotate, float zRotate) {
    need(obj, "SetTransformRotation", "obj")->transform()->setLocalRotation(euler(xRotate, yRotate, zRotate));
}

// trans is tested before obj, so an absent trans returns quietly even when obj is absent too.
void T::SetPosToTransformXY(SceneObject* obj, Transform* trans) {
    if (!trans || trans->isDestroyed()) return;
    Transform* t = need(obj, "SetPosToTransformXY", "obj")->transform();
    const glm::vec3 to = trans->position();
    t->setPosition({to.x, to.y, t->position().z});
}

// Flips the sign of x on each call rather than setting a direction, so a second call restores the
// first state.
void T::SetUIReverse(Transform* tf) {
    const glm::vec3 s = need(tf, "SetUIReverse", "tf")->localScale();
    tf->setLocalScale({-s.x, s.y, s.z});
}

// Multiplies the present scale, so calls accumulate: 0.5 applied twice to a scale of 1 leaves
// 0.25.
void T::SetUILocalScale(Rect* rect, float scale) {
    need(rect, "SetUILocalScale", "rect")->setLocalScale(rect->localScale() * scale);
}

// Also sets local z to 0, whatever it was before.
void T::SetUILocalPosition(Transform* transform, float x, float y) {
    need(transform, "SetUILocalPosition", "transform")->setLocalPosition({x, y, 0.0f});
}

void T::SetUISizeDelta(Rect* rect, float x, float y) { need(rect, "SetUISizeDelta", "rect")->setSizeDelta({x, y}); }

void T::SetGameObjectSizeDelta(SceneObject* gameObject, float x, float y) {
    // An absent object is ignored here, whereas SetImageHeight throws for one.
    if (!gameObject || gameObject->isDestroyed()) return;
    if (Rect* r = engine::ui::asRect(gameObject->transform())) r->setSizeDelta({x, y});
}

void T::SetImageHeight(SceneObject* obj, float height) {
    if (Rect* r = engine::ui::asRect(need(obj, "SetImageHeight", "obj")->transform()))
        r->setSizeDelta({r->sizeDelta().x, height});
}

// Sets scale to 1 and the anchored position, z included, to 0. Anchors, pivot, size and rotation
// stay as they are.
void T::SetUIDefaultRectTransform(Rect* rect) {
    need(rect, "SetUIDefaultRectTransform", "rect")->setLocalScale(glm::vec3(1.0f));
    rect->setAnchoredPosition3D(glm::vec3(0.0f));
}

void T::SetRectTransformPivot(Rect* trans, float x, float y) {
    need(trans, "SetRectTransformPivot", "trans")->setPivot({x, y});
}

float T::GetLocalPosition(Transform* trans, int type) {
    return component(need(trans, "GetLocalPosition", "trans")->localPosition(), type);
}

float T::GetLocalEulerAngles(Rect* trans, int type) {
    return component(need(trans, "GetLocalEulerAngles", "trans")->localEulerAngles(), type);
}

// The value has two components, so type 3 gives 0 here, unlike in GetLocalPosition.
float T::GetAnchoredPosition(Rect* trans, int type) {
    const glm::vec2 p = need(trans, "GetAnchoredPosition", "trans")->anchoredPosition();
    return type == 1 ? p.x : type == 2 ? p.y : 0.0f;
}

} // namespace Client::Library

/*
 * Computes centres, directions, angles and overlaps from the transforms and vectors passed to each
 * call, keeping nothing in between. Transforms pass through need first, so a null or destroyed one
 * becomes an exception naming the routine and the argument. Zero lengths and rounding are caught
 * before they can turn into NaN.
 */
#include "battle/OrluHelperBattle.h"

#include "engine/core/SceneObject.h"
#include "engine/physics2d/ContactWorld.h"
#include "engine/runtime/Application.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Client::Library {

namespace {

// Tests for null before isDestroyed, since the latter is called on the object itself.
engine::Transform* need(engine::Transform* t, const char* routine, const char* name) {
    if (!t || t->isDestroyed())
        throw std::invalid_argument(std::string("OrluHelper.") + routine + ": " + name + " is absent");
    return t;
}

glm::vec3 positionOf(engine::Transform* t, const char* routine, const char* name) {
    return need(t, routine, name)->position();
}

// A zero vector stays zero, where a plain division would give NaN. A transform standing exactly at
// p therefore counts as direction (0, 0, 0) with projection 0.
glm::vec3 normalised(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 0 ? v / len : glm::vec3(0.0f);
}

glm::vec3 midpoint(const glm::vec3& a, const glm::vec3& b) { return a + (b - a) * 0.5f; }

} // namespace

glm::vec3 OrluHelperBattle::CalcTrapezoidsCenterWithTransforms(engine::Transform* lt, engine::Transform* rt,
                                                               engine::Transform* lb, engine::Transform* rb) {
    const char* r = "CalcTrapezoidsCenterWithTransforms";
    // C++ leaves the order of evaluating arguments open, so when both corners are absent either
    // may be the one named in the error.
    const glm::vec3 top = midpoint(positionOf(lt, r, "lt"), positionOf(rt, r, "rt"));
    const glm::vec3 bottom = midpoint(positionOf(lb, r, "lb"), positionOf(rb, r, "rb"));
    // This equals the mean of the four corners, not the centre of area: with a top edge from x = 0
    // to 2 and a bottom edge from 0 to 6, the midpoints are 1 and 3 and the result is 2.
    return midpoint(top, bottom);
}

glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms(engine::Transform* p,
                                                       const std::vector<engine::Transform*>& transforms) {
    const char* r = "CalcFaceCenterOfTransforms";
    if (transforms.empty()) throw std::invalid_argument("OrluHelper.CalcFaceCenterOfTransforms: no transforms");
    const glm::vec3 o = positionOf(p, r, "p");
    const glm::vec3 f = p->forward();
    const glm::vec3 d0 = normalised(positionOf(transforms[0], r, "transforms[0]") - o);
    // A single transform gives a unit direction, unlike the mean returned for several.
    if (transforms.size() == 1) return d0;
    // A forward z of exactly 0 takes the second axis. Both axes have y = 0, so height affects the
    // projections only through the normalising of each direction.
    const glm::vec3 axis = normalised(f.z > 0 ? glm::vec3(0.707f, 0, 0.707f) : glm::vec3(0.707f, 0, -0.707f));
    float low = glm::dot(axis, d0);
    float high = low;
    glm::vec3 lowDir = d0;
    glm::vec3 highDir = d0;
    for (std::size_t i = 1; i < transforms.size(); ++i) {
        const glm::vec3 di = normalised(positionOf(transforms[i], r, "a transform") - o);
        const float k = glm::dot(axis, di);
        // Strict comparisons keep the earlier direction on a tie. With p at the origin facing +z
        // and transforms at (2,0,0), (0,0,3) and (1,0,1), the projections are about 0.707, 0.707
        // and 1, so the first and third are averaged to about (0.854, 0, 0.354).
        if (k < low) {
            low = k;
            lowDir = di;
        }
        if (k > high) {
            high = k;
            highDir = di;
        }
    }
    // The mean is shorter than 1 when the two directions differ, and opposite ones cancel to zero,
    // so a caller needing a unit vector must allow for that.
    return (lowDir + highDir) * 0.5f;
}

glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms1(engine::Transform* p, engine::Transform* p1) {
    // The numbered forms pack their arguments into a list, so their errors carry the name
    // CalcFaceCenterOfTransforms.
    return CalcFaceCenterOfTransforms(p, {p1});
}
glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms2(engine::Transform* p, engine::Transform* p1,
                                                        engine::Transform* p2) {
    return CalcFaceCenterOfTransforms(p, {p1, p2});
}
glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms3(engine::Transform* p, engine::Transform* p1,
                                                        engine::Transform* p2, engine::Transform* p3) {
    return CalcFaceCenterOfTransforms(p, {p1, p2, p3});
}
glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms4(engine::Transform* p, engine::Transform* p1,
                                                        engine::Transform* p2, engine::Transform* p3,
                                                        engine::Transform* p4) {
    return CalcFaceCenterOfTransforms(p, {p1, p2, p3, p4});
}
glm::vec3 OrluHelperBattle::CalcFaceCenterOfTransforms5(engine::Transform* p, engine::Transform* p1,
                                                        engine::Transform* p2, engine::Transform* p3,
                                                        engine::Transform* p4, engine::Transform* p5) {
    return CalcFaceCenterOfTransforms(p, {p1, p2, p3, p4, p5});
}

glm::vec3 OrluHelperBattle::CalcCenterPosByTransform(engine::Transform* t1, engine::Transform* t2) {
    const char* r = "CalcCenterPosByTransform";
    return midpoint(positionOf(t1, r, "t1"), positionOf(t2, r, "t2"));
}

float OrluHelperBattle::GetDistance(engine::Transform* t1, engine::Transform* t2) {
    const char* r = "GetDistance";
    return glm::distance(need(t1, r, "t1")->localPosition(), need(t2, r, "t2")->localPosition());
}

float OrluHelperBattle::GetUIRightAngle(const std::shared_ptr<Vector3ForLua>& fromVect,
                                        const std::shared_ptr<Vector3ForLua>& toVect) {
    if (!fromVect || !toVect)
        throw std::invalid_argument(std::string("OrluHelper.GetUIRightAngle: ") + (fromVect ? "toVect" : "fromVect") +
                                    " is absent");
    const glm::vec3 d = fromVect->ToVector3() - toVect->ToVector3();
    const glm::vec3 x(1, 0, 0);
    const float len = glm::length(d);
    // Rounding can push the cosine slightly past 1, where acos gives NaN, hence the clamp. The
    // result is unsigned, from 0 to 180 degrees.
    const float a = len > 0 ? std::acos(std::clamp(glm::dot(d, x) / len, -1.0f, 1.0f)) * 57.29578f : 0.0f;
    // This z equals -d.y, which supplies the sign acos cannot: d = (0, 1, 0) gives 90 and d = (0,
    // -1, 0) gives -90.
    const float c = glm::cross(d, x).z;
    return c >= 0 ? -a : a;
}

void OrluHelperBattle::ConvertGoRS(const glm::vec3& fromPos, const glm::vec3& endPos, double length, glm::vec3& rotate,
                                   glm::vec3& scale) {
    if (length == 0 || !std::isfinite(length))
        throw std::invalid_argument("OrluHelper.ConvertGoRS: the design length must be a number other than 0");
    const glm::vec2 d(endPos.x - fromPos.x, endPos.y - fromPos.y);
    const float magnitude = glm::length(d);
    // Converted to double before dividing, so the ratio keeps its fraction. On a 1920 by 1080
    // screen it is 0.5625, and a distance of 200 against a length of 100 gives a scale.y of 1.125.
    const double aspect = static_cast<double>(engine::Screen::height()) / static_cast<double>(engine::Screen::width());
    scale.y = static_cast<float>(aspect * magnitude / length);
    // Coinciding points leave n at zero, which ends in a rotate.z of -90 and a scale.y of 0.
    const glm::vec2 n = magnitude > 0 ? d / magnitude : glm::vec2(0.0f);
    const float cosA = glm::dot(glm::vec2(0, 1), n);
    // A positive z rotation turns +y towards -x, so a target on the right needs a negative angle:
    // from (0, 0) to (3, 0) gives -90, and to (-3, 0) gives 90.
    const float sign = n.x >= 0 ? -1.0f : 1.0f;
    rotate.z = sign * std::acos(std::clamp(cosA, -1.0f, 1.0f)) * 57.29578f;
}

bool OrluHelperBattle::CircleColliderIntersects(engine::Transform* t1) {
    auto* circle = need(t1, "CircleColliderIntersects", "t1")->getComponent<engine::physics2d::CircleCollider>();
    if (!circle) return false;
    engine::physics2d::ContactFilter filter;
    filter.useLayerMask = true;
    filter.layerMask = engine::physics2d::ContactWorld::layerMask({"RodGameRod"});
    // One overlapping collider is enough; which one it is does not matter.
    return !engine::physics2d::ContactWorld::instance().overlapping(*circle, filter).empty();
}

} // namespace Client::Library

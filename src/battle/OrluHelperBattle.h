#pragma once
// Battle geometry of OrluHelper (offered to the scripts in its table, and as
// methods of the first argument where that is a transform): the centre of a
// four-cornered formation, the direction from a position to the middle of a
// group of positions, midpoints and distances of transforms, the signed
// angle of a UI direction, the turn and stretch that make an effect span two
// points, and whether a circle collider overlaps anything on the layer
// "RodGameRod". Positions are world positions read at the call. Absent
// arguments throw std::invalid_argument.
#include "script/Vector3ForLua.h"

#include "engine/core/Transform.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace Client::Library {

class OrluHelperBattle {
public:
    // The centre of the corners left-top, right-top, left-bottom, right-bottom:
    // the midpoint of the top edge's and the bottom edge's midpoints.
    static glm::vec3 CalcTrapezoidsCenterWithTransforms(engine::Transform* lt, engine::Transform* rt,
                                                        engine::Transform* lb, engine::Transform* rb);
    // The mean of the two extreme unit directions from p to the transforms, as
    // projected on the axis (0.707, 0, +-0.707) picked by p's forward z (not
    // normalised; the earlier one wins a tie). Needs at least one transform.
    static glm::vec3 CalcFaceCenterOfTransforms(engine::Transform* p,
                                                const std::vector<engine::Transform*>& transforms);
    static glm::vec3 CalcFaceCenterOfTransforms1(engine::Transform* p, engine::Transform* p1);
    static glm::vec3 CalcFaceCenterOfTransforms2(engine::Transform* p, engine::Transform* p1, engine::Transform* p2);
    static glm::vec3 CalcFaceCenterOfTransforms3(engine::Transform* p, engine::Transform* p1, engine::Transform* p2,
                                                 engine::Transform* p3);
    static glm::vec3 CalcFaceCenterOfTransforms4(engine::Transform* p, engine::Transform* p1, engine::Transform* p2,
                                                 engine::Transform* p3, engine::Transform* p4);
    static glm::vec3 CalcFaceCenterOfTransforms5(engine::Transform* p, engine::Transform* p1, engine::Transform* p2,
                                                 engine::Transform* p3, engine::Transform* p4, engine::Transform* p5);
    static glm::vec3 CalcCenterPosByTransform(engine::Transform* t1, engine::Transform* t2);
    // The distance of the two local positions (each in its own parent's space).
    static float GetDistance(engine::Transform* t1, engine::Transform* t2);
    // Degrees of fromVect - toVect against the x axis: positive pointing up
    // the screen, negative or zero pointing down or along the x axis (-180
    // along -x); 0 for equal vectors.
    static float GetUIRightAngle(const std::shared_ptr<Vector3ForLua>& fromVect,
                                 const std::shared_ptr<Vector3ForLua>& toVect);
    // Turns rotate.z so that an object whose up axis is +y points from fromPos
    // to endPos (in the plane of x and y), and sets scale.y to the distance
    // against the design length, times the screen's height / width. The other
    // components are left as they are. A length of 0 (or not finite) throws
    // std::invalid_argument, changing nothing.
    static void ConvertGoRS(const glm::vec3& fromPos, const glm::vec3& endPos, double length, glm::vec3& rotate,
                            glm::vec3& scale);
    // Whether the circle collider on t1 overlaps a collider on the layer
    // "RodGameRod"; false without a circle collider.
    static bool CircleColliderIntersects(engine::Transform* t1);

    OrluHelperBattle() = delete;
};

} // namespace Client::Library

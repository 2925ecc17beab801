#pragma once
// OrluExtension: routines over a scene object's subtree, offered to Lua as
// methods of the object (DestroyAllChildren also of transforms): removing
// the children, one layer or one sorting for the active part of the
// subtree, and parking an object far away and back.
//
// An absent (null or destroyed) object throws std::invalid_argument. A
// layer name that is no layer, and a sorting-layer name that does not exist,
// throw std::invalid_argument before anything changes.
#include "engine/core/SceneObject.h"

#include <string>

namespace Client::Library {

class OrluExtension {
public:
    OrluExtension() = delete;

    static constexpr float FAR_AWAY_DISTANCE = 90000.0f;
    // The engine's backward direction times FAR_AWAY_DISTANCE.
    static glm::vec3 FarAwayOffset() { return glm::vec3(0.0f, 0.0f, -1.0f) * FAR_AWAY_DISTANCE; }

    // Requests the destruction of every child, last first (at the end of the frame).
    static void DestroyAllChildren(engine::SceneObject* parent);
    static void DestroyAllChildren(engine::Transform* parentTrans);
    // parent and its descendants that are active in the hierarchy.
    static void ChangeAllChildrenLayer(engine::SceneObject* parent, const std::string& layerName);
    // Every renderer on parent and its active descendants.
    static void ChangeAllChildrenSorting(engine::SceneObject* parent, const std::string& layerName);
    static void ChangeAllChildrenSorting(engine::SceneObject* parent, int sortingOrder);
    // Order first, then layer, per renderer.
    static void ChangeAllChildrenSorting(engine::SceneObject* parent, const std::string& layerName, int sortingOrder);
    static void MoveToFarAwayPos(engine::SceneObject* target);
    static void MoveBackFromFarAwayPos(engine::SceneObject* target);
};

} // namespace Client::Library

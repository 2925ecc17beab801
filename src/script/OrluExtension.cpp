/*
 * Applies one change to a whole group of scene objects: destroying children, setting layers or
 * sorting, or shifting an object away and back. The routines check their object first and resolve
 * a layer name before they touch anything, so a bad argument throws std::invalid_argument and
 * leaves the scene as it was.
 */
#include "script/OrluExtension.h"

#include "engine/core/Layers.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"

#include <stdexcept>

namespace Client::Library {

namespace {
using engine::SceneObject;
using engine::Transform;

// Refuses destroyed objects as well as null ones, both with the same text, such as
// "OrluExtension.MoveToFarAwayPos: target is null".
void require(const engine::Object* o, const char* routine, const char* what) {
    if (!o || o->isDestroyed())
        throw std::invalid_argument(std::string("OrluExtension.") + routine + ": " + what + " is null");
}

int layerIndex(const std::string& layerName) {
    int layer = engine::Layers::nameToLayer(layerName);
    if (layer < 0)
        throw std::invalid_argument("OrluExtension.ChangeAllChildrenLayer: no layer named '" + layerName + "'");
    return layer;
}

int sortingLayerId(const std::string& layerName) {
    int id = engine::ui::SortingLayer::nameToID(layerName);
    // The id alone does not show whether the name was known, so it is turned back into a name and
    // compared.
    if (engine::ui::SortingLayer::idToName(id) != layerName)
        throw std::invalid_argument("OrluExtension.ChangeAllChildrenSorting: no sorting layer named '" + layerName +
                                    "'");
    return id;
}
} // namespace

void OrluExtension::DestroyAllChildren(SceneObject* parent) {
    require(parent, "DestroyAllChildren", "parent");
    DestroyAllChildren(parent->transform());
}

void OrluExtension::DestroyAllChildren(Transform* parentTrans) {
    require(parentTrans, "DestroyAllChildren", "parentTrans");
    // Runs from the last child to the first, so removing one does not shift the indices still to
    // come: three children go as 2, 1, 0.
    for (int i = parentTrans->childCount() - 1; i >= 0; --i) engine::destroy(parentTrans->child(i)->sceneObject());
}

void OrluExtension::ChangeAllChildrenLayer(SceneObject* parent, const std::string& layerName) {
    require(parent, "ChangeAllChildrenLayer", "parent");
    const int layer = layerIndex(layerName);
    for (Transform* t : parent->getComponentsInChildren<Transform>())
        if (SceneObject* so = t->sceneObject()) so->setLayer(layer);
}

void OrluExtension::ChangeAllChildrenSorting(SceneObject* parent, const std::string& layerName) {
    require(parent, "ChangeAllChildrenSorting", "parent");
    const int id = sortingLayerId(layerName);
    for (engine::Renderer* r : parent->getComponentsInChildren<engine::Renderer>()) r->setSortingLayerID(id);
}

void OrluExtension::ChangeAllChildrenSorting(SceneObject* parent, int sortingOrder) {
    require(parent, "ChangeAllChildrenSorting", "parent");
    for (engine::Renderer* r : parent->getComponentsInChildren<engine::Renderer>()) r->setSortingOrder(sortingOrder);
}

void OrluExtension::ChangeAllChildrenSorting(SceneObject* parent, const std::string& layerName, int sortingOrder) {
    require(parent, "ChangeAllChildrenSorting", "parent");
    const int id = sortingLayerId(layerName);
    for (engine::Renderer* r : parent->getComponentsInChildren<engine::Renderer>()) {
        r->setSortingOrder(sortingOrder);
        r->setSortingLayerID(id);
    }
}

// Adds the offset to the current position and stores nothing, so each call needs one
// MoveBackFromFarAwayPos; two calls in a row shift the object twice.
void OrluExtension::MoveToFarAwayPos(SceneObject* target) {
    require(target, "MoveToFarAwayPos", "target");
    Transform* t = target->transform();
    t->setPosition(t->position() + FarAwayOffset());
}

// Subtracts the same offset without checking that the object was moved away, so movement made in
// between is kept.
void OrluExtension::MoveBackFromFarAwayPos(SceneObject* target) {
    require(target, "MoveBackFromFarAwayPos", "target");
    Transform* t = target->transform();
    t->setPosition(t->position() - FarAwayOffset());
}

} // namespace Client::Library

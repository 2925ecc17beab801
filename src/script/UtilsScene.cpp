/*
 * Re-parents, searches, switches and frees nodes of the scene graph. Node arguments are tested
 * with absent or RequireObject first, then the recursive helpers of the unnamed namespace do the
 * walking. Walks that run callbacks or activate objects loop over a copy of each child list, so a
 * change to the hierarchy cannot invalidate the loop; setting layers and writing the outline use
 * the list directly. No state is kept between calls.
 */
#include "script/UtilsScene.h"

#include "script/Utils.h"

#include "core/LogUtils.h"

#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"

#include <stdexcept>

namespace Client::Library {

namespace {
using engine::SceneObject;
using engine::Transform;

// The flag is read from the object itself, so a destroyed object's memory must still be there when
// its pointer is passed in.
bool absent(const engine::Object* o) { return !o || o->isDestroyed(); }

engine::ui::RectTransform* requireRect(Transform* t, const char* what) {
    auto* rect = engine::ui::asRect(t);
    if (!rect) throw std::invalid_argument(std::string("Utils.MakeDirectRelation: ") + what + " has no rect transform");
    return rect;
}

// A node without a scene object has no layer to set, but its children are still visited.
void setLayerTree(Transform* t, int layer) {
    if (SceneObject* so = t->sceneObject()) so->setLayer(layer);
    for (Transform* ch : t->children()) setLayerTree(ch, layer);
}

// match sees the scene object's name, or the transform's own name when there is no scene object.
Transform* findTree(Transform* t, const std::function<bool(const std::string&)>& match) {
    if (match(t->sceneObject() ? t->sceneObject()->name() : t->name())) return t;
    // A copy: the predicate may change the hierarchy.
    const std::vector<Transform*> children = t->children();
    for (Transform* ch : children)
        if (Transform* found = findTree(ch, match)) return found;
    return nullptr;
}

// A true from fn ends the whole walk, not just the current branch; callers that need every node
// pass a function returning false.
bool traverseTree(Transform* t, const std::function<bool(Transform*)>& fn) {
    if (fn(t)) return true;
    // Copied after fn has run on t, so children that fn adds to t are visited as well.
    const std::vector<Transform*> children = t->children();
    for (Transform* ch : children)
        if (traverseTree(ch, fn)) return true;
    return false;
}

// Switching on goes from the parent down. With child A off and child B on, A is entered and B is
// not, so an inactive node below B stays inactive.
void activate(SceneObject* g, bool active) {
    if (!active) {
        g->setActive(false);
        return;
    }
    g->setActive(true);
    const std::vector<Transform*> children = g->transform()->children();
    for (Transform* ch : children)
        if (SceneObject* so = ch->sceneObject(); so && !so->activeSelf()) activate(so, true);
}

void outline(Transform* t, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += t->sceneObject() ? t->sceneObject()->name() : t->name();
    out += '\n';
    for (Transform* ch : t->children()) outline(ch, depth + 1, out);
}
} // namespace

// Builds messages such as "Utils.MakeParent: son is null"; a destroyed object is reported as null
// too.
void UtilsScene::RequireObject(const engine::Object* obj, const char* routine, const char* what) {
    if (absent(obj)) throw std::invalid_argument(std::string("Utils.") + routine + ": " + what + " is null");
}

void UtilsScene::MakeRelation(Transform* _son, Transform* _parent, bool _withScale) {
    RequireObject(_son, "MakeRelation", "_son");
    // The world values are taken before the parent changes and become local values afterwards, so
    // the node usually moves: from world (5,0,0), under an unrotated, unscaled parent at (10,0,0),
    // it ends at (15,0,0).
    const glm::vec3 position = _son->position();
    const glm::quat rotation = _son->rotation();
    const glm::vec3 scale = _son->lossyScale();
    _son->setParent(absent(_parent) ? nullptr : _parent, true);
    _son->setLocalPosition(position);
    _son->setLocalRotation(rotation);
    // Without _withScale the node keeps the local scale that setParent left it with.
    if (_withScale) _son->setLocalScale(scale);
}

// Unlike the transform form, an absent parent throws here instead of making son a root.
void UtilsScene::MakeParent(SceneObject* son, SceneObject* parent, bool withScale) {
    RequireObject(son, "MakeParent", "son");
    RequireObject(parent, "MakeParent", "parent");
    MakeRelation(son->transform(), parent->transform(), withScale);
}

void UtilsScene::MakeRelation(SceneObject* _son, SceneObject* _parent, bool _useTrans) {
    RequireObject(_son, "MakeRelation", "_son");
    RequireObject(_parent, "MakeRelation", "_parent");
    // Covers the whole subtree of _son, and happens before either placement.
    SetLayer(_son, _parent->layer());
    if (_useTrans) MakeRelation(_son->transform(), _parent->transform(), true);
    else MakeUnitRelation(_son->transform(), _parent->transform());
}

// The pose setParent preserves is overwritten at once, so the node lands exactly on its parent, or
// at the world origin when it becomes a root.
void UtilsScene::MakeUnitRelation(Transform* _son, Transform* _parent) {
    RequireObject(_son, "MakeUnitRelation", "_son");
    _son->setParent(absent(_parent) ? nullptr : _parent, true);
    _son->setLocalPosition(glm::vec3(0.0f));
    _son->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _son->setLocalScale(glm::vec3(1.0f));
}

void UtilsScene::MakeDirectRelation(Transform* _son, Transform* _parent) {
    RequireObject(_son, "MakeDirectRelation", "_son");
    RequireObject(_parent, "MakeDirectRelation", "_parent");
    // Both rect transforms are looked up before anything changes, so a failed lookup leaves _son
    // under its old parent.
    auto* son = requireRect(_son, "_son");
    auto* parent = requireRect(_parent, "_parent");
    MakeUnitRelation(son, parent);
    // A son of size delta (100,40) under a parent of (300,200) ends with (100,200).
    son->setSizeDelta({son->sizeDelta().x, parent->sizeDelta().y});
}

// Works on the world pose, whatever the parent's placement; the scale is not touched.
void UtilsScene::Zero(Transform* trans) {
    RequireObject(trans, "Zero", "trans");
    trans->setPosition(glm::vec3(0.0f));
    trans->setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void UtilsScene::SetScale(Transform* trans, float scaleX, float scaleY, float scaleZ) {
    RequireObject(trans, "SetScale", "trans");
    trans->setLocalScale({scaleX, scaleY, scaleZ});
}

void UtilsScene::SetLayer(SceneObject* go, int layer) {
    RequireObject(go, "SetLayer", "go");
    setLayerTree(go->transform(), layer);
}

void UtilsScene::SetChildLayer(SceneObject* go, int layer) {
    RequireObject(go, "SetChildLayer", "go");
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* ch : children)
        if (SceneObject* so = ch->sceneObject()) SetLayer(so, layer);
}

Transform* UtilsScene::Find(Transform* root, const std::string& childName) {
    return Find(root, [&childName](const std::string& name) { return name == childName; });
}

Transform* UtilsScene::Find(Transform* root, const std::function<bool(const std::string&)>& match) {
    // An absent root is answered before match is tested, so an empty match throws only when there
    // is a tree to search.
    if (absent(root)) return nullptr;
    if (!match) throw std::invalid_argument("Utils.Find: match is null");
    return findTree(root, match);
}

bool UtilsScene::Traverse(Transform* root, const std::function<bool(Transform*)>& onTraverse) {
    if (absent(root)) return false;
    if (!onTraverse) throw std::invalid_argument("Utils.Traverse: onTraverse is null");
    return traverseTree(root, onTraverse);
}

void UtilsScene::TraverseAll(Transform* root, const std::function<void(Transform*)>& onTraverse) {
    if (absent(root)) return;
    if (!onTraverse) throw std::invalid_argument("Utils.Traverse: onTraverse is null");
    // The constant false keeps traverseTree going to the last node.
    traverseTree(root, [&onTraverse](Transform* t) {
        onTraverse(t);
        return false;
    });
}

Transform* UtilsScene::FindRoot(Transform* child) {
    if (absent(child)) return nullptr;
    Transform* t = child;
    while (t->parent()) t = t->parent();
    return t;
}

engine::Camera* UtilsScene::FindCameraForLayer(int layer) {
    // The unsigned cast and the mask keep the shift within 0 to 31: layer 33 gives bit 1, so mask
    // 2, and layer -1 gives bit 31.
    const std::uint32_t mask = 1u << (static_cast<std::uint32_t>(layer) & 31u);
    for (engine::Camera* cam : FindActive<engine::Camera>())
        if (cam->enabled() && (static_cast<std::uint32_t>(cam->cullingMask()) & mask) != 0) return cam;
    return nullptr;
}

tsl::ordered_map<Transform*, Transform*> UtilsScene::FindAllAniSceneOf(Transform* root) {
    tsl::ordered_map<Transform*, Transform*> out;
    if (absent(root)) return out;
    traverseTree(root, [&out](Transform* t) {
        // The root can be listed too, with a null parent when it has none.
        if (SceneObject* so = t->sceneObject(); so && so->compareTag("AniScene")) out.insert({t, t->parent()});
        return false;
    });
    return out;
}

std::string UtilsScene::TransformOutline(Transform* root) {
    RequireObject(root, "PrintTransform", "root");
    std::string out;
    outline(root, 0, out);
    return out;
}

void UtilsScene::PrintTransform(Transform* root) { VESKUtility::LogUtils::Log(TransformOutline(root)); }

void UtilsScene::SetActive(SceneObject* gb, bool active) {
    if (absent(gb)) return;
    activate(gb, active);
}

void UtilsScene::SetActiveSelf(SceneObject* gb, bool active) {
    // Does nothing when the flag already has the wanted value; children are never entered.
    if (absent(gb) || gb->activeSelf() == active) return;
    gb->setActive(active);
}

// Starts at the topmost ancestor, so siblings and other branches can be switched along with gb.
void UtilsScene::SetActiveHierarchy(SceneObject* gb, bool active) {
    if (absent(gb)) return;
    Transform* top = FindRoot(gb->transform());
    if (SceneObject* so = top->sceneObject()) activate(so, active);
}

void UtilsScene::SetChildrenActive(SceneObject* root, bool active) {
    RequireObject(root, "SetChildrenActive", "root");
    // The child count is read again on each round, and a child without a scene object is passed
    // over by SetActive.
    for (int i = 0; i < root->transform()->childCount(); ++i)
        SetActive(root->transform()->child(i)->sceneObject(), active);
}

void UtilsScene::Free(engine::Object* obj) {
    if (absent(obj)) return;
    // Only scene objects have a flag to clear; a component goes straight to destroy. The object is
    // thus inactive at once, although destruction waits for the end of the frame.
    if (auto* so = dynamic_cast<SceneObject*>(obj); so && so->activeSelf()) SetActive(so, false);
    engine::destroy(obj);
}

void UtilsScene::Combine(SceneObject* scene) {
    RequireObject(scene, "Combine", "scene");
    engine::StaticBatching::combine(scene);
}

} // namespace Client::Library

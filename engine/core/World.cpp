#include "engine/core/World.h"

#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace engine {

World& World::instance() {
    static World world;
    return world;
}

SceneObject* World::add(std::shared_ptr<SceneObject> obj) {
    SceneObject* raw = obj.get();
    m_objects[raw->instanceId()] = std::move(obj);
    Scene* scene = SceneManager::activeScene();
    raw->setScene(scene);
    scene->addRoot(raw);
    return raw;
}

std::shared_ptr<SceneObject> World::shared(const SceneObject* obj) const {
    if (!obj) return nullptr;
    auto it = m_objects.find(obj->instanceId());
    return it == m_objects.end() ? nullptr : it->second;
}

std::vector<SceneObject*> World::objects() const {
    std::vector<SceneObject*> out;
    out.reserve(m_objects.size());
    for (auto& [id, o] : m_objects)
        if (!o->isDestroyed()) out.push_back(o.get());
    return out;
}

SceneObject* World::find(const std::string& name) const {
    for (auto& [id, o] : m_objects)
        if (!o->isDestroyed() && o->activeInHierarchy() && o->name() == name) return o.get();
    return nullptr;
}

void World::trackComponent(Component* c) {
    c->lifecycle().worldIndex = static_cast<int>(m_tracked.size());
    m_tracked.push_back(c);
}

void World::untrackComponent(Component* c) {
    int i = c->lifecycle().worldIndex;
    if (i >= 0 && i < static_cast<int>(m_tracked.size()) && m_tracked[i] == c) m_tracked[i] = nullptr;
    c->lifecycle().worldIndex = -1;
}

template <typename F>
void World::forEachLive(F&& fn) {
    std::size_t n = m_tracked.size(); // components added during the pass wait for the next one
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = m_tracked[i];
        if (c && !c->lifecycle().destroyPending && c->isActiveAndEnabled()) fn(c);
    }
}

namespace {
void runStarts(std::vector<Component*>& tracked) {
    std::size_t n = tracked.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = tracked[i];
        if (c && !c->lifecycle().started && !c->lifecycle().destroyPending && c->isActiveAndEnabled()) {
            c->lifecycle().started = true;
            c->invokeGuarded(&Component::start, "Start");
        }
    }
}
} // namespace

void World::runFixedUpdate() {
    runStarts(m_tracked);
    forEachLive([](Component* c) {
        if (c->lifecycle().started) c->invokeGuarded(&Component::fixedUpdate, "FixedUpdate");
    });
}

void World::runUpdate() {
    runStarts(m_tracked);
    forEachLive([](Component* c) {
        if (c->lifecycle().started) c->invokeGuarded(&Component::update, "Update");
    });
}

void World::runLateUpdate() {
    forEachLive([](Component* c) {
        if (c->lifecycle().started) c->invokeGuarded(&Component::lateUpdate, "LateUpdate");
    });
}

void World::requestDestroy(Object* obj) {
    if (!obj || obj->isDestroyed()) return;
    if (std::find(m_pendingDestroy.begin(), m_pendingDestroy.end(), obj) != m_pendingDestroy.end()) return;
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::error("Destroying a transform is not allowed; destroy its scene object instead.");
            return;
        }
        c->lifecycle().destroyPending = true;
    }
    if (auto keep = obj->weak_from_this().lock()) m_pendingKeep.push_back(keep);
    m_pendingDestroy.push_back(obj);
}

void World::destroyNow(Object* obj) {
    if (!obj || obj->isDestroyed()) return;
    if (auto keep = obj->weak_from_this().lock()) m_pendingKeep.push_back(keep);
    if (auto* so = dynamic_cast<SceneObject*>(obj)) destroyObjectTree(so);
    else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::error("Destroying a transform is not allowed; destroy its scene object instead.");
            return;
        }
        destroyComponent(c);
    } else {
        try {
            obj->onDestroy();
        } catch (const std::exception& e) {
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at " + typeNameOf(typeid(*obj)) + ".OnDestroy");
        }
        obj->markDestroyed();
    }
}

void World::destroyComponent(Component* c) {
    if (c->isDestroyed()) return;
    auto& st = c->lifecycle();
    st.destroyPending = true;
    if (st.enableDelivered) {
        st.enableDelivered = false;
        c->invokeGuarded(&Component::onDisable, "OnDisable");
    }
    if (st.awoken) c->invokeGuarded(&Component::onDestroy, "OnDestroy");
    c->markDestroyed();
    untrackComponent(c);
    if (auto* so = c->sceneObject()) {
        if (auto sp = so->sharedComponent(c)) m_pendingKeep.push_back(sp);
        so->removeComponentNow(c);
    }
}

void World::destroyObjectTree(SceneObject* root) {
    if (root->isDestroyed()) return;
    // Pre-order list of the subtree.
    std::vector<SceneObject*> all;
    std::vector<Transform*> stack{root->transform()};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto* so = t->sceneObject(); so && !so->isDestroyed()) all.push_back(so);
        for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
    }
    for (SceneObject* so : all)
        for (auto& c : so->components()) c->lifecycle().destroyPending = true;
    for (SceneObject* so : all) {
        auto comps = so->components();
        for (auto& c : comps)
            if (c->lifecycle().enableDelivered) {
                c->lifecycle().enableDelivered = false;
                c->invokeGuarded(&Component::onDisable, "OnDisable");
            }
    }
    for (SceneObject* so : all) {
        auto comps = so->components();
        for (auto& c : comps) {
            if (c->lifecycle().awoken && !c->isDestroyed()) c->invokeGuarded(&Component::onDestroy, "OnDestroy");
            c->markDestroyed();
            untrackComponent(c.get());
            m_pendingKeep.push_back(c);
        }
    }
    // Unlink the subtree from its parent or scene, then from itself.
    Transform* rt = root->transform();
    if (rt->m_parent) {
        rt->m_parent->removeChild(rt);
        rt->m_parent = nullptr;
    } else if (root->scene()) {
        root->scene()->removeRoot(root);
    }
    for (SceneObject* so : all) {
        so->transform()->m_children.clear();
        so->transform()->m_parent = nullptr;
        so->markDestroyed();
        so->setScene(nullptr);
        auto it = m_objects.find(so->instanceId());
        if (it != m_objects.end()) {
            m_pendingKeep.push_back(it->second);
            m_objects.erase(it);
        }
    }
}

void World::destroyAllExcept(const Scene* keep) {
    std::vector<SceneObject*> roots;
    for (auto& [id, o] : m_objects)
        if (!o->isDestroyed() && o->scene() != keep && !o->transform()->parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) destroyObjectTree(r);
}

void World::endOfFrame() {
    // Destroys requested while destroying are applied in the same frame.
    for (int round = 0; round < 2; ++round) {
        while (!m_pendingDestroy.empty()) {
            auto batch = std::move(m_pendingDestroy);
            m_pendingDestroy.clear();
            for (Object* o : batch) destroyNow(o);
        }
        if (round == 0) {
            bool was = m_inFrame;
            m_inFrame = false;
            SceneManager::applyPendingLoad();
            m_inFrame = was;
        }
    }
    m_tracked.erase(std::remove(m_tracked.begin(), m_tracked.end(), nullptr), m_tracked.end());
    for (std::size_t i = 0; i < m_tracked.size(); ++i) m_tracked[i]->lifecycle().worldIndex = static_cast<int>(i);
    m_pendingKeep.clear();
}

void World::reset() {
    std::vector<SceneObject*> roots;
    for (auto& [id, o] : m_objects)
        if (!o->isDestroyed() && !o->transform()->parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) destroyObjectTree(r);
    m_objects.clear();
    m_tracked.clear();
    m_pendingDestroy.clear();
    m_pendingKeep.clear();
    m_inFrame = false;
}

} // namespace engine

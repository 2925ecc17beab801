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

void World::listIn(Component* c, Component::Pass pass) {
    auto& list = m_lists[pass];
    c->lifecycle().slots[pass] = static_cast<int>(list.size());
    list.push_back(c);
}

void World::trackComponent(Component* c) {
    const std::uint8_t hooks = c->lifecycle().hooks;
    if (hooks == 0) return; // nothing for the frame loop to call
    if (!c->lifecycle().started) listIn(c, Component::kStartPass);
    if (hooks & Component::kUpdateHook) listIn(c, Component::kUpdatePass);
    if (hooks & Component::kLateUpdateHook) listIn(c, Component::kLateUpdatePass);
    if (hooks & Component::kFixedUpdateHook) listIn(c, Component::kFixedUpdatePass);
}

void World::untrackComponent(Component* c) {
    auto& st = c->lifecycle();
    for (int pass = 0; pass < Component::kPasses; ++pass) {
        const int i = st.slots[pass];
        auto& list = m_lists[pass];
        if (i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<std::size_t>(i)] == c) {
            list[static_cast<std::size_t>(i)] = nullptr;
            m_listHoles[pass] = true;
        }
        st.slots[pass] = -1;
    }
}

std::size_t World::listedFor(Component::Pass pass) const {
    std::size_t n = 0;
    for (Component* c : m_lists[pass])
        if (c) ++n;
    return n;
}

void World::compactLists() {
    for (int pass = 0; pass < Component::kPasses; ++pass) {
        if (!m_listHoles[pass]) continue;
        m_listHoles[pass] = false;
        auto& list = m_lists[pass];
        std::size_t w = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->lifecycle().slots[pass] = static_cast<int>(w);
            list[w++] = c;
        }
        list.resize(w);
    }
}

// Start runs once, before a component's first update (or fixed update),
// in the first pass that finds it active and enabled.
void World::runStarts() {
    auto& list = m_lists[Component::kStartPass];
    const std::size_t n = list.size(); // components added during the pass wait for the next one
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        auto& st = c->lifecycle();
        if (!st.runnable()) continue;
        st.started = true;
        list[i] = nullptr;
        st.slots[Component::kStartPass] = -1;
        m_listHoles[Component::kStartPass] = true;
        if (st.hooks & Component::kStartHook) c->invokeGuarded(&Component::start, "Start");
    }
}

template <Component::Pass P, void (Component::*Hook)()>
void World::runPass(const char* hookName) {
    auto& list = m_lists[P];
    const std::size_t n = list.size(); // components added during the pass wait for the next one
    for (std::size_t i = 0; i < n && i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        const auto& st = c->lifecycle();
        if (!st.runnable() || !st.started) continue;
        try {
            (c->*Hook)();
        } catch (...) {
            c->reportHookError(hookName);
        }
    }
}

void World::runFixedUpdate() {
    runStarts();
    runPass<Component::kFixedUpdatePass, &Component::fixedUpdate>("FixedUpdate");
}

void World::runUpdate() {
    runStarts();
    runPass<Component::kUpdatePass, &Component::update>("Update");
}

void World::runLateUpdate() { runPass<Component::kLateUpdatePass, &Component::lateUpdate>("LateUpdate"); }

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
    Transform* formerParent = rt->m_parent;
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
        so->updateActiveInHierarchy();
        so->setScene(nullptr);
        auto it = m_objects.find(so->instanceId());
        if (it != m_objects.end()) {
            m_pendingKeep.push_back(it->second);
            m_objects.erase(it);
        }
    }
    if (formerParent && !formerParent->isDestroyed()) formerParent->notifyChildrenChanged();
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
    compactLists();
    m_pendingKeep.clear();
}

void World::reset() {
    std::vector<SceneObject*> roots;
    for (auto& [id, o] : m_objects)
        if (!o->isDestroyed() && !o->transform()->parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) destroyObjectTree(r);
    m_objects.clear();
    for (auto& list : m_lists) list.clear();
    for (bool& holes : m_listHoles) holes = false;
    m_pendingDestroy.clear();
    m_pendingKeep.clear();
    m_inFrame = false;
}

} // namespace engine

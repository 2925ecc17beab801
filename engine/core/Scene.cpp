/*
 * Keeps each scene's list of root objects and the process-wide table of scene builders, and
 * switches between scenes. A load request runs at once outside a frame; inside one it is stored
 * until applyPendingLoad picks it up, and both paths end in performLoad. The active and persistent
 * scenes are owned here and created on first request, while root objects are held as plain
 * pointers.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace engine {

void Scene::addRoot(SceneObject* obj, int index) {
    // Any index outside the list appends: with three roots, -1 and 3 both add at the end, while 1
    // inserts before the second.
    if (index < 0 || index >= static_cast<int>(m_roots.size())) m_roots.push_back(obj);
    else m_roots.insert(m_roots.begin() + index, obj);
}

void Scene::removeRoot(SceneObject* obj) {
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), obj), m_roots.end());
}

int Scene::rootIndex(const SceneObject* obj) const {
    auto it = std::find(m_roots.begin(), m_roots.end(), obj);
    return it == m_roots.end() ? -1 : static_cast<int>(it - m_roots.begin());
}

namespace {
struct SceneState {
    std::map<std::string, SceneManager::Builder> builders;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::string pending;
    bool hasPending = false;
    int nextHandle = 1;
    Signal<const std::string&> loaded;
};
SceneState& state() {
    static SceneState s;
    return s;
}

void performLoad(const std::string& name) {
    auto& s = state();
    // Runs while the old scene still exists, because the assignment below frees it. Scene pointers
    // obtained before a load must not be used after it. The persistent scene may still be null
    // here.
    World::instance().destroyAllExcept(s.persistent.get());
    if (s.active) s.active->setLoaded(false);
    s.active = std::make_unique<Scene>(name, s.nextHandle++);
    auto it = s.builders.find(name);
    // A name registered with an empty builder is valid and yields an empty scene.
    if (it != s.builders.end() && it->second) {
        try {
            it->second(*s.active);
        } catch (const std::exception& e) {
            // A builder that throws leaves its partly filled scene active, and the loaded signal
            // still fires.
            Log::exception(typeNameOf(typeid(e)), e.what(), "  at scene builder " + name);
        }
    }
    s.loaded.emit(name);
}
} // namespace

void SceneManager::registerScene(const std::string& name, Builder builder) {
    state().builders[name] = std::move(builder);
}

bool SceneManager::hasScene(const std::string& name) { return state().builders.count(name) != 0; }

bool SceneManager::loadScene(const std::string& name) {
    auto& s = state();
    if (!s.builders.count(name)) {
        Log::error("Scene '" + name + "' couldn't be loaded because it has not been registered.");
        return false;
    }
    if (World::instance().inFrame()) {
        // Only one request is kept, so the last of several loads asked for in a frame wins.
        s.pending = name;
        s.hasPending = true;
        return true;
    }
    performLoad(name);
    return true;
}

Scene* SceneManager::activeScene() {
    auto& s = state();
    if (!s.active) s.active = std::make_unique<Scene>("Untitled", s.nextHandle++);
    return s.active.get();
}

Scene* SceneManager::persistentScene() {
    auto& s = state();
    if (!s.persistent) s.persistent = std::make_unique<Scene>("DontDestroyOnLoad", -1);
    return s.persistent.get();
}

Signal<const std::string&>& SceneManager::sceneLoaded() { return state().loaded; }

void SceneManager::applyPendingLoad() {
    auto& s = state();
    if (!s.hasPending) return;
    // Cleared before loading, so that a request queued during the load is not wiped afterwards.
    s.hasPending = false;
    performLoad(s.pending);
}

void SceneManager::reset() {
    // The handle counter is kept, so scenes made after a reset get new handles.
    auto& s = state();
    s.builders.clear();
    s.active.reset();
    s.persistent.reset();
    s.hasPending = false;
    s.pending.clear();
    s.loaded.clear();
}

} // namespace engine

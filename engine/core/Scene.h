#pragma once
// Scenes: named sets of root objects. One scene is active; new root objects
// go there. Objects moved to the persistent scene survive loads. Scenes are
// made by registered builders (a builder fills the new scene by code).
#include "engine/core/Signal.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int handle) : m_name(std::move(name)), m_handle(handle) {}
    const std::string& name() const { return m_name; }
    int handle() const { return m_handle; }
    bool isLoaded() const { return m_loaded; }
    const std::vector<SceneObject*>& rootObjects() const { return m_roots; }
    int rootCount() const { return static_cast<int>(m_roots.size()); }

    // Engine bookkeeping.
    void addRoot(SceneObject* obj, int index = -1);
    void removeRoot(SceneObject* obj);
    int rootIndex(const SceneObject* obj) const;
    void setLoaded(bool loaded) { m_loaded = loaded; }

private:
    std::string m_name;
    int m_handle;
    bool m_loaded = true;
    std::vector<SceneObject*> m_roots;
};

class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    // Makes a scene loadable by name.
    static void registerScene(const std::string& name, Builder builder);
    static bool hasScene(const std::string& name);
    // Loads a scene by name, replacing the active one: every object not in
    // the persistent scene is destroyed, then the builder fills the new
    // scene. Inside a frame the load happens at the end of the frame.
    // False (and an error log) for an unknown name.
    static bool loadScene(const std::string& name);
    static Scene* activeScene();
    static Scene* persistentScene();
    // Fired after a scene was loaded (name).
    static Signal<const std::string&>& sceneLoaded();

    // Engine bookkeeping.
    static void applyPendingLoad();
    static void reset();
};

} // namespace engine

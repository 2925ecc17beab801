#pragma once
// The world owns every scene object and drives component lifecycles for the
// frame loop. Main thread only.
#include "engine/core/SceneObject.h"

#include <map>
#include <memory>
#include <vector>

namespace engine {

class World {
public:
    static World& instance();

    SceneObject* add(std::shared_ptr<SceneObject> obj);
    std::shared_ptr<SceneObject> shared(const SceneObject* obj) const;
    // Every live scene object, in creation order.
    std::vector<SceneObject*> objects() const;
    std::size_t objectCount() const { return m_objects.size(); }

    // Components of the given type on live objects of loaded scenes, in
    // creation order; active ones only unless asked.
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& [id, obj] : m_objects) {
            if (obj->isDestroyed() || (!includeInactive && !obj->activeInHierarchy())) continue;
            for (T* t : obj->template getComponents<T>())
                if (includeInactive || t->enabled()) out.push_back(t);
        }
        return out;
    }
    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        auto all = findObjectsOfType<T>(includeInactive);
        return all.empty() ? nullptr : all.front();
    }
    SceneObject* find(const std::string& name) const;

    // Frame phases.
    void runFixedUpdate();
    void runUpdate(); // start (first frame of each component), then update
    void runLateUpdate();
    // Applies deferred destroys and a pending scene load.
    void endOfFrame();
    bool inFrame() const { return m_inFrame; }
    void setInFrame(bool v) { m_inFrame = v; }

    void requestDestroy(Object* obj);
    void destroyNow(Object* obj);
    // Destroys every object not in the given scene (used by scene loads).
    void destroyAllExcept(const class Scene* keep);

    // Components driven by the frame loop: each pass lists only those
    // with a hook for it (a component not yet started waits in the start
    // list), in the order they were added.
    void trackComponent(Component* c);
    void untrackComponent(Component* c);
    // Components the pass would visit now (listed, destroyed ones excepted).
    std::size_t listedFor(Component::Pass pass) const;

    // Destroys everything at once and forgets all state.
    void reset();

private:
    void destroyObjectTree(SceneObject* obj);
    void destroyComponent(Component* c);
    template <Component::Pass P, void (Component::*Hook)()>
    void runPass(const char* hookName);
    void runStarts();
    void listIn(Component* c, Component::Pass pass);
    void compactLists();

    std::map<int, std::shared_ptr<SceneObject>> m_objects;
    std::vector<Component*> m_lists[Component::kPasses];
    bool m_listHoles[Component::kPasses] = {}; // a list has null slots to squeeze out
    std::vector<Object*> m_pendingDestroy;
    std::vector<std::shared_ptr<Object>> m_pendingKeep; // keeps pending objects alive
    bool m_inFrame = false;
};

} // namespace engine

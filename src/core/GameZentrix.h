#pragma once
// Base of game components that caches its scene object and transform.
#include "core/IGameModule.h"
#include "engine/core/SceneObject.h"

#include <optional>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Client::Library::Base {

class GameZentrix : public engine::Component {
public:
    engine::SceneObject* CachedGameObject();
    engine::Transform* CachedTransform();
    glm::vec3 position() { return CachedTransform()->position(); }
    void setPosition(const glm::vec3& p) { CachedTransform()->setPosition(p); }
    glm::quat rotation() { return CachedTransform()->rotation(); }
    void setRotation(const glm::quat& q) { CachedTransform()->setRotation(q); }
    int InstanceID() const { return m_instanceID; }
    void SetInstanceID(int id) { m_instanceID = id; }

    // Creation handler: derived classes that override awake call it.
    void awake() override;

    // A new scene object named _objectName (or "NewObject_" + T's name)
    // carrying a new T, optionally placed at a world position.
    template <typename T>
    static T* New(const std::string& _objectName = {}, std::optional<glm::vec3> _setPos = std::nullopt);

private:
    engine::Ref<engine::SceneObject> m_cachedGameObject;
    engine::Ref<engine::Transform> m_cachedTransform;
    int m_instanceID = 0;
};

template <typename T>
T* GameZentrix::New(const std::string& _objectName, std::optional<glm::vec3> _setPos) {
    std::string name = _objectName.empty() ? "NewObject_" + ShortClassNameOf(std::type_index(typeid(T))) : _objectName;
    auto* go = engine::SceneObject::create(name);
    T* comp = go->addComponent<T>();
    if (_setPos) comp->transform()->setPosition(*_setPos);
    return comp;
}

} // namespace Client::Library::Base

#include "core/GameZentrix.h"

namespace Client::Library::Base {

engine::SceneObject* GameZentrix::CachedGameObject() {
    if (!m_cachedGameObject) m_cachedGameObject.reset(sceneObject());
    return m_cachedGameObject.get();
}

engine::Transform* GameZentrix::CachedTransform() {
    if (!m_cachedTransform) m_cachedTransform.reset(transform());
    return m_cachedTransform.get();
}

void GameZentrix::awake() {
    if (auto* go = CachedGameObject()) m_instanceID = go->instanceId();
}

} // namespace Client::Library::Base

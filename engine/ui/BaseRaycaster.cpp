#include "engine/ui/BaseRaycaster.h"

#include "engine/core/SceneObject.h"

#include <algorithm>

namespace engine::ui {

namespace {
std::vector<BaseRaycaster*>& raycasters() {
    static std::vector<BaseRaycaster*> v;
    return v;
}
} // namespace

const std::vector<BaseRaycaster*>& BaseRaycaster::all() { return raycasters(); }

void BaseRaycaster::onEnable() { raycasters().push_back(this); }

void BaseRaycaster::onDisable() {
    auto& v = raycasters();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

BaseRaycaster* BaseRaycaster::rootRaycaster() const {
    BaseRaycaster* root = const_cast<BaseRaycaster*>(this);
    Transform* t = transform();
    for (Transform* p = t ? t->parent() : nullptr; p; p = p->parent())
        if (SceneObject* so = p->sceneObject())
            for (BaseRaycaster* r : so->getComponents<BaseRaycaster>())
                if (r->isActiveAndEnabled()) {
                    root = r;
                    break;
                }
    return root;
}

bool RaycastResult::isValid() const { return module.get() != nullptr && gameObject.get() != nullptr; }

Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}

Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.get();
    return m ? m->eventCamera() : nullptr;
}

void PointerEventData::setPointerPress(SceneObject* obj) {
    if (m_press.get() == obj) return;
    lastPress = m_press;
    m_press = Ref<SceneObject>(obj);
}

} // namespace engine::ui

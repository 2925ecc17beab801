#pragma once
// Records of the event system: a raycast hit and the data of a pointer
// (mouse button or touch) that handlers receive. Pointer data is made with
// std::make_shared (handlers may hand it to Lua).
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace engine::ui {

class BaseRaycaster;
class EventSystem;

struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0;
    float index = 0;
    int depth = 0;
    int sortingLayer = 0;
    int sortingOrder = 0;
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    glm::vec2 screenPosition{0.0f};
    int displayIndex = 0;

    SceneObject* object() const { return gameObject.get(); }
    bool isValid() const;
    void clear() { *this = RaycastResult{}; }
};

enum class PointerButton { Left, Right, Middle };

class BaseEventData : public std::enable_shared_from_this<BaseEventData> {
public:
    explicit BaseEventData(EventSystem* eventSystem = nullptr) : m_eventSystem(eventSystem) {}
    virtual ~BaseEventData() = default;
    EventSystem* eventSystem() const { return m_eventSystem; }
    bool used() const { return m_used; }
    void use() { m_used = true; }
    void reset() { m_used = false; }

private:
    EventSystem* m_eventSystem;
    bool m_used = false;
};

class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};
    glm::vec2 scrollDelta{0.0f};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    // The object the pointer is over (the last one that received enter).
    Ref<SceneObject> pointerEnter;
    // The object that received the press (down handler, else click handler).
    SceneObject* pointerPress() const { return m_press.get(); }
    void setPointerPress(SceneObject* obj);
    // The press object before the current one.
    Ref<SceneObject> lastPress;
    // The object under the pointer at press time, handler or not.
    Ref<SceneObject> rawPointerPress;
    // The object a click will go to.
    Ref<SceneObject> pointerClick;
    // The object receiving drag events.
    Ref<SceneObject> pointerDrag;
    std::vector<Ref<SceneObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;

    // Camera of the raycaster that found the press object / the current object.
    Camera* pressEventCamera() const;
    Camera* enterEventCamera() const;
    bool isPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    bool isScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }

private:
    Ref<SceneObject> m_press;
};

} // namespace engine::ui

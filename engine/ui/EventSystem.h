#pragma once
// EventSystem: drives the input module on its object once a frame and
// answers raycasts over every enabled raycaster. Hits are ranked: for hits
// of different raycasters, the event camera with the greater depth, then
// the greater sort-order priority, then the greater render-order priority;
// then the higher sorting layer, the higher sorting order, the greater depth
// (same root raycaster), the smaller distance, the smaller index.
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <vector>

namespace engine::ui {

class InputModule;

class EventSystem : public UIBehaviour {
public:
    // The first enabled event system.
    static EventSystem* current();

    int pixelDragThreshold() const { return m_dragThreshold; }
    void setPixelDragThreshold(int px) { m_dragThreshold = px < 0 ? 0 : px; }

    void raycastAll(PointerEventData& e, std::vector<RaycastResult>& results) const;
    std::vector<RaycastResult> raycastAll(PointerEventData& e) const;
    // True when a's hit ranks before b's.
    static bool ranksBefore(const RaycastResult& a, const RaycastResult& b);
    // Whether the pointer (mouse left button -1, or a finger id) is over an object.
    bool isPointerOverGameObject(int pointerId = -1) const;
    InputModule* currentInputModule() const;

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    int m_dragThreshold = 10;
};

} // namespace engine::ui

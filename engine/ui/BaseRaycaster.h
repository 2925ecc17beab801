#pragma once
// Raycasters find what lies under a pointer. Each registers with the event
// system while it is enabled; the event system asks all of them and ranks
// the hits (EventSystem::raycastAll).
#include "engine/render/Camera.h"
#include "engine/ui/EventData.h"
#include "engine/ui/UIBehaviour.h"

#include <climits>
#include <vector>

namespace engine::ui {

class BaseRaycaster : public UIBehaviour {
public:
    // Appends the hits under the event's position.
    virtual void raycast(PointerEventData& e, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const = 0;
    // Ranking between raycasters: higher first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The outermost raycaster on this object or above.
    BaseRaycaster* rootRaycaster() const;

    // Enabled raycasters in the order they were enabled.
    static const std::vector<BaseRaycaster*>& all();

    void onEnable() override;
    void onDisable() override;
};

} // namespace engine::ui

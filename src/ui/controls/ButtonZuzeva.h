#pragma once
// The game's press-scaling button, as far as the update screen needs it: the
// caption (NameText) and the release callback (PointerUp). The rest of the
// control family (scale animation, click throttle, images, gray state) is
// added to this class by the UI controls.
#include "core/Delegates.h"

#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIBehaviour.h"

namespace Client::UI {

class ButtonZuzeva : public engine::ui::UIBehaviour, public engine::ui::PointerUpHandler {
public:
    // Called with "not dragging" when a press of the primary button is released.
    Client::Library::BoolAction PointerUp;

    engine::ui::Text* NameText() const { return m_nameText.get(); }
    void SetNameText(engine::ui::Text* _text) { m_nameText = engine::Ref<engine::ui::Text>(_text); }

    virtual void OnPointerUp(engine::ui::PointerEventData& e);
    void handlePointerUp(engine::ui::PointerEventData& e) override { OnPointerUp(e); }

    engine::Ref<engine::ui::Text> m_nameText;
};

} // namespace Client::UI

#pragma once
// The game's press-scaling button, as far as the update screen needs it:
// the press-scaling control with a caption (NameText).
#include "ui/controls/SelectableZuzeva.h"

#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace Client::UI {

class ButtonZuzeva : public SelectableZuzeva {
public:
    engine::ui::Text* NameText() const { return m_nameText.get(); }
    void SetNameText(engine::ui::Text* _text) { m_nameText = engine::Ref<engine::ui::Text>(_text); }

    engine::Ref<engine::ui::Text> m_nameText;
};

} // namespace Client::UI

#include "ui/views/MagicianScrollViewCell.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"

namespace Client::UI {

void MagicianScrollViewCell::UpdateContent(const std::shared_ptr<MagicianScrollView::UIScrollData>&) {}

void MagicianScrollViewCell::UpdatePosition(float) {}

void MagicianScrollViewCell::SetVisible(bool visible) { sceneObject()->setActive(visible); }

} // namespace Client::UI

// The cell template carries the component; it has no settings of its own.
VESK_SERIALIZED_COMPONENT(Client::UI::MagicianScrollViewCell, "Client.UI.MagicianScrollViewCell") {}

#pragma once
// MagicianScrollViewCell: base of the cells of a MagicianScrollView. The
// view tells a cell which data row it shows (UpdateContent, DataIndex) and
// where on the 0..1 track it stands (UpdatePosition); the base does nothing
// with either. SetVisible activates or deactivates the cell's scene object.
#include "ui/views/MagicianScrollView.h"

#include "engine/core/Component.h"

#include <memory>

namespace Client::UI {

class MagicianScrollViewCell : public engine::Component {
public:
    // Index of the data row the cell shows.
    int DataIndex = 0;

    virtual void UpdateContent(const std::shared_ptr<MagicianScrollView::UIScrollData>& row);
    virtual void UpdatePosition(float position);
    virtual void SetVisible(bool visible);
};

} // namespace Client::UI

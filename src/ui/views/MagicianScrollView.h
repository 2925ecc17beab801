#pragma once
// MagicianScrollView: lays out a small, recycled pool of cells along a
// normalised track from 0 to 1 for a scroll position measured in data
// items, and hands each cell its data row and its own track position; the
// cell decides how a track position looks. It reads no input: a scroll
// position controller or a subclass feeds it positions.
//
// Layout for position p, with interval i and offset o: q = p - o / i; the
// first cell sits at (ceil(q) - q) * i and shows item ceil(q); further cells
// follow every i up to and including 1. With m_loop and m_cycle the data
// wraps; otherwise cells before the first or after the last item are hidden.
// Every frame, after all updates, the view lays itself out again when the
// wrap flag, the interval or the offset differs from the remembered one;
// the remembered interval and offset are never written, so a view with a
// non-zero interval or offset lays out every frame.
//
// An interval that is not above 0 gives no track positions: the layout
// hides every cell and says so once in the log (the track would never end).
// With no data rows, wrapping cells are hidden too (nothing to wrap over).
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <memory>
#include <vector>

namespace Client::UI {

class MagicianScrollViewCell;

class MagicianScrollView : public engine::Component {
public:
    // One data row; subclasses of the view add fields of their own.
    class UIScrollData {
    public:
        UIScrollData() = default;
        explicit UIScrollData(std::vector<engine::Ref<engine::Object>> objects) : m_objects(std::move(objects)) {}
        virtual ~UIScrollData() = default;
        std::vector<engine::Ref<engine::Object>> m_objects;
    };

    // Tolerance of the "changed" tests.
    static constexpr float __EPSILON = 0.0001f;

    // ---- settings (screen template) ----
    float m_cellInterval = 0;
    float m_cellOffset = 0;
    bool m_loop = false;
    bool m_cycle = false;
    engine::Ref<engine::SceneObject> m_cellBase;
    engine::Ref<engine::Transform> m_cellContainer;

    // ---- state ----
    float m_currentPosition = 0;
    float m_prevCellInterval = 0;
    float m_prevCellOffset = 0;
    bool m_prevLoop = false;
    std::vector<engine::Ref<MagicianScrollViewCell>> m_cells;
    std::vector<std::shared_ptr<UIScrollData>> m_cellData;

    // Lays out for scroll position initIndex.
    void UpdateContents(float initIndex) { UpdatePosition(initIndex); }
    // Lays out for the position (also the controller's position callback).
    void UpdatePosition(float position);

    // index wrapped into 0..length-1, the remainder keeping the sign of the
    // dividend: -1 -> length - 1, length -> 0. A length of 0 or less leaves
    // the index as it is.
    static int GetLoopIndex(int index, int length);

    void lateUpdate() override;

protected:
    // A new cell cloned from m_cellBase, hidden, under m_cellContainer.
    virtual MagicianScrollViewCell* CreateCell();
    // Shows the row of dataIndex in the cell, or hides the cell.
    void UpdateCell(MagicianScrollViewCell* cell, int dataIndex);

private:
    MagicianScrollViewCell* cellAt(int index) const;
    float m_refusedInterval = 0;
    bool m_refused = false;
};

} // namespace Client::UI

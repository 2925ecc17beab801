/*
 * Shows a long list of data through a small pool of reused cells spread over a normalized range
 * from 0 to 1. UpdatePosition turns a scroll position, counted in cells, into the first visible
 * data index and its place, grows the pool through CreateCell when needed, then binds each visible
 * cell through UpdateCell and hides the rest.
 */
#include "ui/views/MagicianScrollView.h"

#include "ui/views/MagicianScrollViewCell.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Serialized.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <stdexcept>

namespace Client::UI {

// Wraps an index into 0 to length - 1. Because % keeps the sign of a negative number, negatives
// count back from the end: with length 5, -1 gives 4 and -7 gives 4 + (-6 % 5) = 3.
int MagicianScrollView::GetLoopIndex(int index, int length) {
    if (length <= 0) return index;
    if (index < 0) return (length - 1) + (index + 1) % length;
    if (index > length - 1) return index % length;
    return index;
}

MagicianScrollViewCell* MagicianScrollView::cellAt(int index) const {
    return m_cells[static_cast<std::size_t>(index)].get();
}

void MagicianScrollView::UpdatePosition(float position) {
    m_currentPosition = position;
    const float interval = m_cellInterval;
    // The interval is a divisor and the step of the loops below, which would not end with a step
    // of 0. The negated test also catches NaN.
    if (!(interval > 0.0f) || !std::isfinite(interval)) {
        // An interval of 0 is logged once, and again only after it has changed or a valid one has
        // come in between.
        if (!m_refused || !(m_refusedInterval == interval)) {
            engine::Log::error(engine::format("MagicianScrollView \"{0}\": the cell interval must be above 0, not {1}; "
                                              "no cell is shown",
                                              sceneObject()->name(), interval));
        }
        m_refused = true;
        m_refusedInterval = interval;
        for (const auto& c : m_cells)
            if (auto* cell = c.get()) cell->SetVisible(false);
        return;
    }
    m_refused = false;

    // Data index i stands at (i - position) * interval + offset, and q is the index that would
    // stand at 0. With position 3.5, offset 0.5 and interval 0.25, q is 1.5, so the first index is
    // 2 at 0.125, followed by 3, 4 and 5 at 0.375, 0.625 and 0.875.
    const float q = position - m_cellOffset / interval;
    const float firstPos = (std::ceil(q) - q) * interval;
    const int firstIndex = static_cast<int>(std::ceil(q));

    // The pool reaches its final size before any cell is bound: cells are picked by index modulo
    // that size, so growing it midway would change which cell belongs to which index.
    int count = 0;
    for (float pos = firstPos; pos <= 1.0f; pos += interval, ++count)
        if (count >= static_cast<int>(m_cells.size())) CreateCell();

    const int size = static_cast<int>(m_cells.size());
    count = 0;
    for (float pos = firstPos; pos <= 1.0f; pos += interval, ++count) {
        const int dataIndex = firstIndex + count;
        MagicianScrollViewCell* cell = cellAt(GetLoopIndex(dataIndex, size));
        if (!cell) continue;
        // A cell that becomes visible in its binding gets its position at the next layout.
        if (cell->sceneObject()->activeSelf()) cell->UpdatePosition(pos);
        UpdateCell(cell, dataIndex);
    }
    // Carries on the same run of indices, so it reaches exactly the cells not used above: with 6
    // cells and indices 2 to 5 shown, 6 and 7 pick cells 0 and 1.
    for (; count < size; ++count)
        if (MagicianScrollViewCell* cell = cellAt(GetLoopIndex(firstIndex + count, size))) cell->SetVisible(false);
}

void MagicianScrollView::UpdateCell(MagicianScrollViewCell* cell, int dataIndex) {
    const int rows = static_cast<int>(m_cellData.size());
    int row = dataIndex;
    // With 10 rows, index 12 shows row 2 when both flags are set; otherwise the cell is hidden.
    if (m_loop && m_cycle && rows > 0) {
        row = GetLoopIndex(dataIndex, rows);
    } else if (dataIndex < 0 || dataIndex > rows - 1) {
        cell->SetVisible(false);
        return;
    }
    cell->SetVisible(true);
    // Set before UpdateContent so that the cell already knows its row, after wrapping, while it
    // binds.
    cell->DataIndex = row;
    cell->UpdateContent(m_cellData[static_cast<std::size_t>(row)]);
}

MagicianScrollViewCell* MagicianScrollView::CreateCell() {
    engine::SceneObject* base = m_cellBase.get();
    if (!base) throw std::runtime_error("MagicianScrollView \"" + sceneObject()->name() + "\": m_cellBase is not set");
    engine::SceneObject* clone = engine::instantiate(*base);
    clone->setActive(true);
    auto* cell = clone->getComponent<MagicianScrollViewCell>();
    if (!cell) {
        // The clone is already in the scene, so it is destroyed before the throw.
        engine::destroy(clone);
        throw std::runtime_error("MagicianScrollView \"" + sceneObject()->name() +
                                 "\": the cell template has no MagicianScrollViewCell");
    }
    engine::Transform* t = clone->transform();
    // Reparenting with the world pose kept can change the local scale and rect values, so they are
    // saved here and put back afterwards.
    const glm::vec3 scale = t->localScale();
    auto* rect = dynamic_cast<engine::ui::RectTransform*>(t);
    glm::vec2 sizeDelta{0.0f}, offsetMin{0.0f}, offsetMax{0.0f};
    if (rect) {
        sizeDelta = rect->sizeDelta();
        offsetMin = rect->offsetMin();
        offsetMax = rect->offsetMax();
    }
    t->setParent(m_cellContainer.get(), true);
    glm::vec3 p = t->localPosition();
    p.z = 0;
    t->setLocalPosition(p);
    t->setLocalScale(scale);
    if (rect) {
        rect->setSizeDelta(sizeDelta);
        rect->setOffsetMin(offsetMin);
        rect->setOffsetMax(offsetMax);
    }
    cell->SetVisible(false);
    m_cells.emplace_back(cell);
    return cell;
}

void MagicianScrollView::lateUpdate() {
    if (m_prevLoop != m_loop || std::fabs(m_prevCellOffset - m_cellOffset) > __EPSILON ||
        std::fabs(m_prevCellInterval - m_cellInterval) > __EPSILON)
        UpdatePosition(m_currentPosition);
    m_prevLoop = m_loop;
}

} // namespace Client::UI

// Registers the layout settings, the cell template and the container; the data, the pool and the
// current position are not stored.
VESK_SERIALIZED_COMPONENT(Client::UI::MagicianScrollView, "Client.UI.MagicianScrollView") {
    using V = Client::UI::MagicianScrollView;
    fields.add("m_cellInterval", &V::m_cellInterval)
        .add("m_cellOffset", &V::m_cellOffset)
        .add("m_loop", &V::m_loop)
        .add("m_cycle", &V::m_cycle)
        .add("m_cellBase", &V::m_cellBase)
        .add("m_cellContainer", &V::m_cellContainer);
}

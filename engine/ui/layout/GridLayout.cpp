/*
 * Arranges children in equal cells and reports the room that the grid needs. The horizontal
 * calculation refreshes the child list and the column totals; the vertical one may depend on the
 * width the group has by then, so it belongs after the horizontal layout step. cellCounts feeds
 * cellPlacements, which returns plain offsets without touching a child, and setLayoutVertical
 * applies them. The fields for serialization are registered at the end.
 */
#include "engine/ui/layout/GridLayout.h"

#include "engine/ui/layout/LayoutGroupFields.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine::ui {

namespace {
// Rounds up: 7 over 3 gives (7 + 2) / 3 = 3. The sum is done in long long because b can be
// INT_MAX, where an int would overflow. A divisor of 0 or less returns a unchanged.
int ceilDiv(int a, int b) { return b > 0 ? static_cast<int>((static_cast<long long>(a) + b - 1) / b) : a; }
} // namespace

void GridLayout::calculateLayoutInputHorizontal() {
    // Must come first, because the base call rebuilds the child list that is counted on the next
    // line.
    LayoutGroupBase::calculateLayoutInputHorizontal();
    const int n = static_cast<int>(rectChildren().size());
    int minCols = 0, prefCols = 0;
    if (m_constraint == Constraint::FixedColumns) {
        minCols = prefCols = m_constraintCount;
    } else if (m_constraint == Constraint::FixedRows) {
        minCols = prefCols = ceilDiv(n, m_constraintCount);
    } else {
        minCols = 1;
        // Aims at a roughly square grid: 10 children have a root of about 3.16 and so prefer 4
        // columns.
        prefCols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    }
    const float pad = static_cast<float>(m_padding.horizontal());
    const float step = m_cellSize.x + m_spacing.x;
    // One spacing is taken off because k columns have k - 1 gaps. Three cells of 100 with spacing
    // 10 and padding 20 give 20 + 330 - 10 = 340.
    setLayoutInputForAxis(pad + step * static_cast<float>(minCols) - m_spacing.x,
                          pad + step * static_cast<float>(prefCols) - m_spacing.x, 0.0f, 0);
}

void GridLayout::calculateLayoutInputVertical() {
    const int n = static_cast<int>(rectChildren().size());
    int rows = 0;
    if (m_constraint == Constraint::FixedColumns) {
        rows = ceilDiv(n, m_constraintCount);
    } else if (m_constraint == Constraint::FixedRows) {
        rows = m_constraintCount;
    } else {
        const RectTransform* r = rectTransform();
        const float width = r ? r->rect().width : 0.0f;
        const float step = m_cellSize.x + m_spacing.x;
        // Adding one spacing to the width makes up for the last column having no gap after it. A
        // width of 340 with padding 20, cell 100 and spacing 10 gives 330.001 / 110, so 3 columns;
        // the 0.001 keeps float rounding from losing a column that fits exactly.
        int fit = step > 0 ? static_cast<int>(std::floor(
                                 (width - static_cast<float>(m_padding.horizontal()) + m_spacing.x + 0.001f) / step))
                           : INT_MAX;
        // A group narrower than one cell still gets a column, which also keeps the divisor below
        // positive.
        fit = std::max(1, fit);
        rows = ceilDiv(n, fit);
    }
    const float pad = static_cast<float>(m_padding.vertical());
    const float h = pad + (m_cellSize.y + m_spacing.y) * static_cast<float>(rows) - m_spacing.y;
    // Minimum and preferred are the same, so the grid does not offer to shrink in height.
    setLayoutInputForAxis(h, h, 0.0f, 1);
}

glm::ivec2 GridLayout::cellCounts(int n) const {
    const RectTransform* r = rectTransform();
    const glm::vec2 size = r ? r->rect().size() : glm::vec2(0.0f);
    int cx = 1, cy = 1;
    if (m_constraint == Constraint::FixedColumns) {
        cx = m_constraintCount;
        cy = n > cx ? ceilDiv(n, cx) : 1;
    } else if (m_constraint == Constraint::FixedRows) {
        cy = m_constraintCount;
        cx = n > cy ? ceilDiv(n, cy) : 1;
    } else {
        // Same fitting rule as in calculateLayoutInputVertical, applied to either axis. A step of
        // 0 or less would make the division meaningless, so the count is left unbounded and
        // cellPlacements cuts it down to the number of children.
        auto fit = [&](int axis) {
            const float pad = static_cast<float>(axis == 0 ? m_padding.horizontal() : m_padding.vertical());
            const float step = m_cellSize[axis] + m_spacing[axis];
            if (step <= 0) return INT_MAX;
            return std::max(1, static_cast<int>(std::floor((size[axis] - pad + m_spacing[axis] + 0.001f) / step)));
        };
        cx = fit(0);
        cy = fit(1);
    }
    return {cx, cy};
}

std::vector<glm::vec2> GridLayout::cellPlacements(int n) const {
    std::vector<glm::vec2> out;
    // The clamps below need an upper bound of at least 1, so an empty grid leaves here.
    if (n <= 0) return out;
    const glm::ivec2 counts = cellCounts(n);
    const int cx = counts.x, cy = counts.y;
    const int cornerX = static_cast<int>(m_startCorner) % 2;
    const int cornerY = static_cast<int>(m_startCorner) / 2;
    int m, ax, ay;
    if (m_startAxis == Axis::Horizontal) {
        m = cx;
        // ax and ay count the columns and rows really occupied, so that alignment moves the used
        // block and not empty cells. With 2 children and room for 5 columns, ax is 2; with 5
        // children and 3 columns, ax is 3 and ay is 2.
        ax = std::clamp(cx, 1, n);
        ay = std::clamp(cy, 1, ceilDiv(n, cx));
    } else {
        m = cy;
        ay = std::clamp(cy, 1, n);
        ax = std::clamp(cx, 1, ceilDiv(n, cy));
    }
    const glm::vec2 required{static_cast<float>(ax) * m_cellSize.x + static_cast<float>(ax - 1) * m_spacing.x,
                             static_cast<float>(ay) * m_cellSize.y + static_cast<float>(ay - 1) * m_spacing.y};
    const glm::vec2 start{startOffset(0, required.x), startOffset(1, required.y)};
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int c, r;
        if (m_startAxis == Axis::Horizontal) {
            c = i % m;
            r = i / m;
        } else {
            c = i / m;
            r = i % m;
        }
        // Mirrors within the occupied block. With 5 children in 3 columns starting at the upper
        // right, child 3 has c = 0 and r = 1, and lands in column 2 of the second row.
        if (cornerX == 1) c = ax - 1 - c;
        if (cornerY == 1) r = ay - 1 - r;
        out.push_back({start.x + (m_cellSize.x + m_spacing.x) * static_cast<float>(c),
                       start.y + (m_cellSize.y + m_spacing.y) * static_cast<float>(r)});
    }
    return out;
}

// Only sizes and anchors are set here. Positions wait for the vertical step, because the cell
// counts can depend on both the width and the height.
void GridLayout::setLayoutHorizontal() {
    for (RectTransform* child : rectChildren()) {
        child->setAnchorMin({0, 1});
        child->setAnchorMax({0, 1});
        child->setSizeDelta(m_cellSize);
    }
}

void GridLayout::setLayoutVertical() {
    const auto& kids = rectChildren();
    const auto cells = cellPlacements(static_cast<int>(kids.size()));
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Both axes are placed in this one step, x included.
        setChildAlongAxis(kids[i], 0, cells[i].x, m_cellSize.x);
        setChildAlongAxis(kids[i], 1, cells[i].y, m_cellSize.y);
    }
}

} // namespace engine::ui

using engine::ui::GridLayout;

// Enumerations are registered with names for their values. constraintCount is paired with its
// setter, which raises values below 1 to 1 and so keeps the divisions by it valid.
VESK_SERIALIZED_COMPONENT(engine::ui::GridLayout, "Engine.UI.GridLayout") {
    engine::ui::addGroupFields(fields);
    fields
        .enumeration("startCorner", &GridLayout::startCorner, &GridLayout::setStartCorner,
                     {{"UpperLeft", GridLayout::Corner::UpperLeft},
                      {"UpperRight", GridLayout::Corner::UpperRight},
                      {"LowerLeft", GridLayout::Corner::LowerLeft},
                      {"LowerRight", GridLayout::Corner::LowerRight}})
        .enumeration("startAxis", &GridLayout::startAxis, &GridLayout::setStartAxis,
                     {{"Horizontal", GridLayout::Axis::Horizontal}, {"Vertical", GridLayout::Axis::Vertical}})
        .add("cellSize", &GridLayout::cellSize, &GridLayout::setCellSize)
        .add("spacing", &GridLayout::spacing, &GridLayout::setSpacing)
        .enumeration("constraint", &GridLayout::constraint, &GridLayout::setConstraint,
                     {{"Flexible", GridLayout::Constraint::Flexible},
                      {"FixedColumns", GridLayout::Constraint::FixedColumns},
                      {"FixedRows", GridLayout::Constraint::FixedRows}})
        .add("constraintCount", &GridLayout::constraintCount, &GridLayout::setConstraintCount);
}

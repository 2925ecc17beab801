#pragma once
// GridLayout: children in cells of one size, `spacing` apart.
//
// Settings: cell size, spacing, start corner (upper left 0, upper right 1,
// lower left 2, lower right 3: where the first child sits), start axis
// (horizontal 0: fill a row first; vertical 1: fill a column first),
// constraint (Flexible 0: as many columns as fit the width; FixedColumns 1
// / FixedRows 2: constraintCount columns / rows, at least 1).
//
// Sizes offered to the parent: width = padding + columns * cell.x +
// (columns - 1) * spacing.x, with columns = the count (fixed columns),
// ceil(n / count) (fixed rows), 1 as minimum and ceil(sqrt(n)) as preferred
// (flexible); height likewise with rows = ceil(n / count) (fixed columns),
// the count (fixed rows), or ceil(n / columns that fit the width)
// (flexible). Flexible sizes are 0.
//
// Placement (cellPlacements, the vertical layout step; the horizontal step
// sizes every child to the cell), n children, W x H the group's size:
//   1. cells per row cx and per column cy: fixed columns cx = count, cy =
//      ceil(n / cx) when n > cx, else 1; fixed rows the other way round;
//      flexible cx = floor((W - padding.h + spacing.x + 0.001) / (cell.x +
//      spacing.x)), at least 1 (unbounded when cell.x + spacing.x <= 0),
//      cy likewise from H;
//   2. cornerX = corner % 2, cornerY = corner / 2;
//   3. horizontal start axis: m = cx, ax = clamp(cx, 1, n), ay = clamp(cy,
//      1, ceil(n / cx)); vertical: m = cy, ay = clamp(cy, 1, n), ax =
//      clamp(cx, 1, ceil(n / cy));
//   4. required size: ax * cell.x + (ax - 1) * spacing.x, and so on y;
//   5. start sx, sy: startOffset of the required size (padding plus the
//      aligned share of the leftover room);
//   6. child i: horizontal axis c = i % m, r = i / m; vertical c = i / m,
//      r = i % m; mirrored (c = ax - 1 - c) when cornerX = 1, (r = ay - 1 -
//      r) when cornerY = 1; the child's rectangle starts sx + (cell.x +
//      spacing.x) * c from the left and sy + (cell.y + spacing.y) * r from
//      the top.
#include "engine/ui/layout/LayoutGroupBase.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine::ui {

class GridLayout : public LayoutGroupBase {
public:
    enum class Corner { UpperLeft = 0, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal = 0, Vertical };
    enum class Constraint { Flexible = 0, FixedColumns, FixedRows };

    GridLayout() = default;
    GridLayout(const GridLayout&) = default;

    Corner startCorner() const { return m_startCorner; }
    void setStartCorner(Corner c) { setProperty(m_startCorner, c); }
    Axis startAxis() const { return m_startAxis; }
    void setStartAxis(Axis a) { setProperty(m_startAxis, a); }
    glm::vec2 cellSize() const { return m_cellSize; }
    void setCellSize(const glm::vec2& v) { setProperty(m_cellSize, v); }
    glm::vec2 spacing() const { return m_spacing; }
    void setSpacing(const glm::vec2& v) { setProperty(m_spacing, v); }
    Constraint constraint() const { return m_constraint; }
    void setConstraint(Constraint c) { setProperty(m_constraint, c); }
    int constraintCount() const { return m_constraintCount; }
    void setConstraintCount(int n) { setProperty(m_constraintCount, n < 1 ? 1 : n); }

    void calculateLayoutInputHorizontal() override;
    void calculateLayoutInputVertical() override;
    void setLayoutHorizontal() override;
    void setLayoutVertical() override;

    // Where each of n cells starts: its distance from the group's left and
    // top edges (step 6 above), for the group's current size.
    std::vector<glm::vec2> cellPlacements(int n) const;
    // Cells per row and per column (step 1 above).
    glm::ivec2 cellCounts(int n) const;

protected:
    Corner m_startCorner = Corner::UpperLeft;
    Axis m_startAxis = Axis::Horizontal;
    glm::vec2 m_cellSize{100.0f, 100.0f};
    glm::vec2 m_spacing{0.0f, 0.0f};
    Constraint m_constraint = Constraint::Flexible;
    int m_constraintCount = 2;
};

} // namespace engine::ui

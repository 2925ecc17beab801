// The layout types as scripts see them: every member of the groups, the
// grid's enums, the padding value, the layout element, the aspect fitter,
// the rebuild and size helpers; a grid laid out from a script.
#include "LayoutTestSupport.h"

#include "support/engine/LuaScripts.h"
#include "support/engine/LuaSurface.h"

#include "engine/lua/Lua.h"
#include "engine/ui/layout/AspectFitter.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/layout/GridLayout.h"
#include "engine/ui/layout/LayoutElement.h"

using namespace layouttest;

namespace {

// Builds a small UI tree in C++, hands its components to Lua as globals, lets one script set and
// read back their properties, then checks from C++ where the rects ended up. The fixture joins the
// layout set-up, which resets the update registry around a test, with a Lua state that lives as
// long as the test. The order matters: objects first, then globals, then the script, then a canvas
// pass, and the rect checks last. Rects are read after the pass because the script only marks the
// row's leaf for a rebuild, while it rebuilds the grid at once.
class LayoutLua : public LayoutTest, public vesk::testing::LuaStateScripts {
protected:
    // Runs the shared helper chunk before a test body starts, since the script calls members() as
    // a global and defines no such function itself.
    LayoutLua() { run(vesk::testing::kLuaMembersCheck); }
};

TEST_F(LayoutLua, ScriptsSetEveryMemberAndSeeTheLayout) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* gridRect = box("Grid", canvas->transform(), {400, 300});
    auto* grid = gridRect->sceneObject()->addComponent<GridLayout>();
    std::vector<RectTransform*> kids;
    // The cells start at 1 x 1, far from the 100 x 50 the script asks for. An offset that comes
    // out right below therefore shows that the grid resized them as well as moved them.
    for (int i = 0; i < 4; ++i) kids.push_back(box("c" + std::to_string(i), gridRect, {1, 1}));
    RectTransform* rowRect = box("Row", canvas->transform(), {300, 50});
    auto* row = rowRect->sceneObject()->addComponent<HorizontalLayout>();
    RectTransform* colRect = box("Column", canvas->transform(), {50, 300});
    auto* col = colRect->sceneObject()->addComponent<VerticalLayout>();
    // Starts 10 wide under a row that will control its width, so the 70 expected at the end can
    // only come from the element's preferred width.
    RectTransform* leaf = box("Leaf", rowRect, {10, 10});
    auto* element = leaf->sceneObject()->addComponent<LayoutElement>();
    RectTransform* fitted = box("Fitted", canvas->transform(), {120, 10});
    auto* fitter = fitted->sceneObject()->addComponent<AspectFitter>();
    lua().setGlobal("grid", grid);
    lua().setGlobal("row", row);
    lua().setGlobal("col", col);
    lua().setGlobal("element", element);
    lua().setGlobal("fitter", fitter);
    lua().setGlobal("gridRect", gridRect);
    lua().setGlobal("leaf", leaf);
    // The script's height check adds up as top padding 10, two rows of 50 + 5, less the one
    // spacing after the last row, and bottom padding 20: 10 + 110 - 5 + 20 = 135. Two rows come
    // from four children in two fixed columns. In the size helpers the second argument is the
    // axis: 0 reads widths (preferred 70), 1 reads heights (minimum 8).
    check(R"(
        local G = Engine.UI.GridLayout
        members(grid, {'cellSize', 'spacing', 'padding', 'startCorner', 'startAxis', 'childAlignment', 'constraint',
                       'constraintCount', 'minWidth', 'preferredWidth', 'flexibleWidth', 'minHeight',
                       'preferredHeight', 'flexibleHeight', 'rectChildCount', 'SetDirty',
                       'CalculateLayoutInputHorizontal', 'CalculateLayoutInputVertical', 'SetLayoutHorizontal',
                       'SetLayoutVertical'}, 'GridLayout')
        grid.cellSize = Engine.Vector2(100, 50)
        grid.spacing = Engine.Vector2(10, 5)
        local p = Engine.UI.LayoutPadding(5, 15, 10, 20)
        assert(p.left == 5 and p.right == 15 and p.top == 10 and p.bottom == 20)
        grid.padding = p
        grid.startCorner = G.Corner.UpperRight
        grid.startAxis = G.Axis.Vertical
        grid.constraint = G.Constraint.FixedColumns
        grid.constraintCount = 2
        grid.childAlignment = Engine.UI.LayoutGroupBase.Alignment.UpperLeft
        assert(G.Constraint.FixedRows ~= G.Constraint.Flexible)
        assert(grid.padding.bottom == 20 and grid.constraintCount == 2 and grid.cellSize.x == 100)
        assert(grid.startCorner == G.Corner.UpperRight and grid.startAxis == G.Axis.Vertical)
        assert(grid.constraint == G.Constraint.FixedColumns and grid.spacing.y == 5)
        assert(Engine.UI.LayoutPadding().left == 0)

        members(row, {'spacing', 'childControlWidth', 'childControlHeight', 'childForceExpandWidth',
                      'childForceExpandHeight', 'padding', 'childAlignment'}, 'HorizontalLayout')
        row.spacing = 4
        row.childControlWidth = true
        row.childControlHeight = true
        row.childForceExpandWidth = false
        row.childForceExpandHeight = false
        col.spacing = 2
        assert(row.spacing == 4 and row.childControlWidth and not row.childForceExpandWidth and col.spacing == 2)
        members(col, {'spacing', 'childControlWidth'}, 'VerticalLayout')

        members(element, {'ignoreLayout', 'minWidth', 'minHeight', 'preferredWidth', 'preferredHeight',
                          'flexibleWidth', 'flexibleHeight', 'layoutPriority'}, 'LayoutElement')
        element.minWidth = 20
        element.minHeight = 8
        element.preferredWidth = 70
        element.preferredHeight = 30
        element.flexibleWidth = 0
        element.flexibleHeight = 0
        element.layoutPriority = 2
        element.ignoreLayout = false
        assert(element.preferredWidth == 70 and element.layoutPriority == 2 and not element.ignoreLayout)

        local F = Engine.UI.AspectFitter
        members(fitter, {'aspectMode', 'aspectRatio', 'Fit'}, 'AspectFitter')
        fitter.aspectRatio = 4
        fitter.aspectMode = F.Mode.WidthControlsHeight
        assert(fitter.aspectMode == F.Mode.WidthControlsHeight and fitter.aspectRatio == 4)
        fitter:Fit()
        assert(F.Mode.EnvelopeParent ~= F.Mode.FitInParent and F.Mode.None ~= F.Mode.HeightControlsWidth)

        Engine.UI.LayoutRebuild.ForceRebuildNow(gridRect)
        Engine.UI.LayoutRebuild.MarkForRebuild(leaf)
        assert(Engine.UI.LayoutRebuild.LayoutRoot(leaf) ~= nil)
        assert(grid.rectChildCount == 4 and grid.preferredHeight == 10 + 2 * 55 - 5 + 20)
        grid:SetDirty()
        grid:CalculateLayoutInputHorizontal()
        grid:CalculateLayoutInputVertical()
        grid:SetLayoutHorizontal()
        grid:SetLayoutVertical()
        assert(Engine.UI.LayoutSizes.GetPreferredSize(leaf, 0) == 70)
        assert(Engine.UI.LayoutSizes.GetMinSize(leaf, 1) == 8)
        assert(Engine.UI.LayoutSizes.GetFlexibleSize(leaf, 0) == 0)
    )");
    pass();
    // Upper right, column first, 2 columns of 2: required 210 x 105 in 400 x 300.
    EXPECT_EQ(topLeft(kids[0]), glm::vec2(115, -10));
    // The vertical start axis fills downwards first: one cell and one spacing lower, -10 - 55 =
    // -65.
    EXPECT_EQ(topLeft(kids[1]), glm::vec2(115, -65));
    // The third child opens the second column, which lies to the left because the start corner is
    // on the right.
    EXPECT_EQ(topLeft(kids[2]), glm::vec2(5, -10));
    // Width 120 over ratio 4 gives 30; the rect was 10 high before.
    EXPECT_FLOAT_EQ(fitted->rect().height, 30);
    // The row is 300 wide, so the preferred 70 fits, and with force expand off and flexible width
    // 0 the leaf takes none of the rest.
    EXPECT_FLOAT_EQ(leaf->rect().width, 70);
}

} // namespace

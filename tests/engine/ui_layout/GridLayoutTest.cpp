// Grid placement by hand: corners, axes, constraints, alignment, uneven
// padding, the sizes a grid offers, children that ignore layout.
#include "LayoutTestSupport.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/ui/layout/AspectFitter.h"
#include "engine/ui/layout/BoxLayout.h"
#include "engine/ui/layout/GridLayout.h"
#include "engine/ui/layout/LayoutElement.h"
#include "engine/ui/layout/LayoutSizes.h"

using namespace layouttest;

namespace {

// Describes one grid set-up together with the positions worked out for it by hand. The
// parameterized test copies these fields into a real grid, runs a layout pass and compares the
// result child by child. The length of the expected list also decides how many children are made,
// so adding a position adds a child. Positions are measured from the group's upper left corner
// with y negative downwards: {115, -60} is 115 to the right and 60 down.
struct GridCase {
    const char* name;
    // The cell where filling starts. With LowerRight, 7 children and 3 columns, the first child
    // lands at (225, -115) and the seventh alone in the top row at (225, -5), leaving that row's
    // other two cells empty.
    GridLayout::Corner corner;
    // Horizontal completes a row before going to the next one; Vertical completes a column first.
    GridLayout::Axis axis;
    GridLayout::Constraint constraint;
    // Number of columns for FixedColumns, of rows for FixedRows. The Flexible case passes 1 and
    // still expects three columns, so the number is no limit there.
    int count;
    glm::vec2 cell, spacing;
    // Brace order is left, right, top, bottom: {3, 7, 11, 2} puts the first upper left cell at (3,
    // -11).
    LayoutPadding padding;
    // Moves the block of cells as a whole within the room left over inside the padding; which cell
    // a child gets depends on the corner and axis instead.
    ChildAlignment alignment;
    glm::vec2 groupSize;
    std::vector<glm::vec2> expected; // upper left corners, one per child
};

// Joins the layout fixture, which supplies the canvas and pass helpers, with googletest's
// parameter access, so that GetParam() works inside the test body. It holds no state of its own,
// and googletest builds a new fixture object for each case.
class GridLayoutTest : public LayoutTest, public ::testing::WithParamInterface<GridCase> {};

// Sets up the grid and its children completely before a single layout pass, so the outcome doesn't
// depend on the order in which the setters mark things as changed.
TEST_P(GridLayoutTest, PlacesEachChildAtItsHandComputedCell) {
    const GridCase& k = GetParam();
    Canvas* canvas = overlayCanvas("Canvas");
    // A pivot off the centre shows any fault of the start-edge maths.
    RectTransform* group = box("Grid", canvas->transform(), k.groupSize, {0.3f, 0.8f});
    auto* grid = group->sceneObject()->addComponent<GridLayout>();
    grid->setStartCorner(k.corner);
    grid->setStartAxis(k.axis);
    grid->setConstraint(k.constraint);
    grid->setConstraintCount(k.count);
    grid->setCellSize(k.cell);
    grid->setSpacing(k.spacing);
    grid->setPadding(k.padding);
    grid->setChildAlignment(k.alignment);
    std::vector<RectTransform*> kids;
    // The children start at 7 x 9, a size no case uses for its cells, so the size check below can
    // only succeed if the grid has resized them.
    for (std::size_t i = 0; i < k.expected.size(); ++i)
        kids.push_back(box("c" + std::to_string(i), group, {7, 9}, i == 0 ? glm::vec2(0.2f, 0.7f) : glm::vec2(0.5f)));
    pass();
    for (std::size_t i = 0; i < kids.size(); ++i) {
        // Adds the child's index to a failure message; without it a wrong position in the loop
        // couldn't be traced to its child.
        SCOPED_TRACE(i);
        EXPECT_NEAR(topLeft(kids[i]).x, k.expected[i].x, 1e-3);
        EXPECT_NEAR(topLeft(kids[i]).y, k.expected[i].y, 1e-3);
        EXPECT_EQ(kids[i]->rect().size(), k.cell);
    }
}

// Equal on the four sides, for tests where padding isn't the point; the size test further down
// relies on it too.
const LayoutPadding kPad5{5, 5, 5, 5};

// Neighbouring cells are one cell plus one spacing apart. In the first case that is 110 across and
// 55 down, so child 4, in column 1 of row 1, is at (5 + 110, -(5 + 55)) = (115, -60). The lambda
// at the end turns the case name into part of the test name, so names must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridLayoutTest,
    ::testing::Values(
        // 3 fixed columns, 7 children: rows of 3 from the upper left.
        GridCase{"UpperLeftRows",
                 GridLayout::Corner::UpperLeft,
                 GridLayout::Axis::Horizontal,
                 GridLayout::Constraint::FixedColumns,
                 3,
                 {100, 50},
                 {10, 5},
                 kPad5,
                 ChildAlignment::UpperLeft,
                 {400, 300},
                 {{5, -5}, {115, -5}, {225, -5}, {5, -60}, {115, -60}, {225, -60}, {5, -115}}},
        // The same from the lower right: both axes mirrored in a 3 x 3 block.
        GridCase{"LowerRightRows",
                 GridLayout::Corner::LowerRight,
                 GridLayout::Axis::Horizontal,
                 GridLayout::Constraint::FixedColumns,
                 3,
                 {100, 50},
                 {10, 5},
                 kPad5,
                 ChildAlignment::UpperLeft,
                 {400, 300},
                 {{225, -115}, {115, -115}, {5, -115}, {225, -60}, {115, -60}, {5, -60}, {225, -5}}},
        // 2 fixed rows, 5 children filled column by column, padding 3/7/11/2.
        GridCase{"VerticalAxisFixedRows",
                 GridLayout::Corner::UpperLeft,
                 GridLayout::Axis::Vertical,
                 GridLayout::Constraint::FixedRows,
                 2,
                 {40, 30},
                 {4, 6},
                 {3, 7, 11, 2},
                 ChildAlignment::UpperLeft,
                 {400, 300},
                 {{3, -11}, {3, -47}, {47, -11}, {47, -47}, {91, -11}}},
        // Lower right alignment: required 320 x 105 in 500 x 300 with
        // padding 5/15/10/20: start (5 + 160, 10 + 165).
        GridCase{"LowerRightAligned",
                 GridLayout::Corner::UpperLeft,
                 GridLayout::Axis::Horizontal,
                 GridLayout::Constraint::FixedColumns,
                 3,
                 {100, 50},
                 {10, 5},
                 {5, 15, 10, 20},
                 ChildAlignment::LowerRight,
                 {500, 300},
                 {{165, -175}, {275, -175}, {385, -175}, {165, -230}}},
        // Upper centre: half the 160 left over goes before.
        GridCase{"UpperCenterAligned",
                 GridLayout::Corner::UpperLeft,
                 GridLayout::Axis::Horizontal,
                 GridLayout::Constraint::FixedColumns,
                 3,
                 {100, 50},
                 {10, 5},
                 {5, 15, 10, 20},
                 ChildAlignment::UpperCenter,
                 {500, 300},
                 {{85, -10}, {195, -10}, {305, -10}, {85, -65}}},
        // Flexible: floor((350 - 10 + 10) / 110) = 3 columns.
        GridCase{"FlexibleFitsThreeColumns",
                 GridLayout::Corner::UpperLeft,
                 GridLayout::Axis::Horizontal,
                 GridLayout::Constraint::Flexible,
                 1,
                 {100, 50},
                 {10, 5},
                 kPad5,
                 ChildAlignment::UpperLeft,
                 {350, 200},
                 {{5, -5}, {115, -5}, {225, -5}, {5, -60}, {115, -60}}},
        // Lower left corner, vertical axis, 2 fixed columns, 3 children:
        // cy = 2 rows, filled bottom up, then the next column.
        GridCase{"LowerLeftColumns",
                 GridLayout::Corner::LowerLeft,
                 GridLayout::Axis::Vertical,
                 GridLayout::Constraint::FixedColumns,
                 2,
                 {100, 50},
                 {10, 5},
                 {2, 0, 4, 0},
                 ChildAlignment::UpperLeft,
                 {400, 300},
                 {{2, -59}, {2, -4}, {112, -59}}}),
    [](const ::testing::TestParamInfo<GridCase>& i) { return std::string(i.param.name); });

// Checks that an ignored child takes no cell, adds nothing to the offered size and keeps its own
// rectangle, then that it gets its place back once the flag is cleared.
TEST_F(LayoutTest, GridOffersItsSizeAndSkipsIgnoredChildren) {
    Canvas* canvas = overlayCanvas("Canvas");
    RectTransform* group = box("Grid", canvas->transform(), {400, 300});
    auto* grid = group->sceneObject()->addComponent<GridLayout>();
    grid->setConstraint(GridLayout::Constraint::FixedColumns);
    grid->setConstraintCount(3);
    grid->setCellSize({100, 50});
    grid->setSpacing({10, 5});
    grid->setPadding(kPad5);
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 8; ++i) kids.push_back(box("c" + std::to_string(i), group, {7, 9}));
    auto* ignored = kids[1]->sceneObject()->addComponent<LayoutElement>();
    ignored->setIgnoreLayout(true);
    // A position no cell has, set before the pass, so that any placement by the grid would show.
    kids[1]->setAnchoredPosition({-33, 44});
    pass();
    // 7 laid-out children: 3 columns, 3 rows.
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(group, 0), 10 + 3 * 110 - 10);
    // Axis 1 is the height: 10 of padding plus 3 rows of 50 + 5, less the spacing after the last
    // row, gives 170. The width is 330 in the same way, although the group itself is 400 x 300, so
    // the offer comes from the cells and not from the current size.
    EXPECT_FLOAT_EQ(LayoutSizes::preferredSize(group, 1), 10 + 3 * 55 - 5);
    // Child 2 moves up into the second cell because child 1 is skipped. Child 7 is then the
    // seventh one placed, which makes it the first of the third row.
    EXPECT_EQ(topLeft(kids[2]), glm::vec2(115, -5));
    EXPECT_EQ(topLeft(kids[7]), glm::vec2(5, -115));
    EXPECT_EQ(kids[1]->anchoredPosition(), glm::vec2(-33, 44));
    EXPECT_EQ(kids[1]->rect().size(), glm::vec2(7, 9));
    // Not taking part any more: the child is placed again.
    ignored->setIgnoreLayout(false);
    // Only the setter runs between the two passes, so the grid has to notice the cleared flag
    // without an explicit rebuild call.
    pass();
    // Back in the second cell, child 1 loses the position set by hand, and child 7 shifts one
    // column on, from x 5 to 115.
    EXPECT_EQ(topLeft(kids[1]), glm::vec2(115, -5));
    EXPECT_EQ(topLeft(kids[7]), glm::vec2(115, -115));
}

} // namespace

namespace {

// Reads layout components from template text and checks the values through their getters; no
// layout pass is run. The field names in the text are the ones saved templates use, so renaming a
// field in the engine makes this test fail.
TEST_F(LayoutTest, TemplatesSetLayoutFieldsByName) {
    // The four paddings differ, as do the element's sizes, so two swapped fields can't go
    // unnoticed. The corner, axis and constraint are written as names, while childAlignment is a
    // number, 2 standing for UpperRight.
    const char* json = R"({"version": 1, "root": {"name": "Panel",
        "transform": {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [400, 300]}},
        "components": [{"type": "Engine.UI.GridLayout", "fields": {
            "paddingLeft": 5, "paddingRight": 1, "paddingTop": 7, "paddingBottom": 2, "childAlignment": 2,
            "startCorner": "LowerLeft", "startAxis": "Vertical", "cellSize": [100, 50], "spacing": [10, 5],
            "constraint": "FixedRows", "constraintCount": 2}}],
        "children": [
            {"name": "Row", "transform": {"type": "Engine.UI.RectTransform"}, "components": [
                {"type": "Engine.UI.HorizontalLayout", "fields": {"paddingTop": 3, "spacing": 4,
                 "childControlWidth": true, "childControlHeight": false, "childForceExpandWidth": false,
                 "childForceExpandHeight": true}},
                {"type": "Engine.UI.LayoutElement", "fields": {"ignoreLayout": true, "minWidth": 1,
                 "minHeight": 2, "preferredWidth": 3, "preferredHeight": 4, "flexibleWidth": 5,
                 "flexibleHeight": 6, "layoutPriority": 7}},
                {"type": "Engine.UI.AspectFitter", "fields": {"aspectMode": "EnvelopeParent", "aspectRatio": 1.5}}]},
            {"name": "Column", "transform": {"type": "Engine.UI.RectTransform"}, "components": [
                {"type": "Engine.UI.VerticalLayout", "fields": {"paddingBottom": 9}}]}]}})";
    auto t = ObjectTemplate::read(json, {}, "layouts");
    SceneObject* so = t->instantiate(nullptr);
    auto* grid = so->getComponent<GridLayout>();
    // Stops the test here if the component wasn't created, since the lines below dereference the
    // pointer.
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->padding(), (LayoutPadding{5, 1, 7, 2}));
    EXPECT_EQ(grid->childAlignment(), ChildAlignment::UpperRight);
    EXPECT_EQ(grid->startCorner(), GridLayout::Corner::LowerLeft);
    EXPECT_EQ(grid->startAxis(), GridLayout::Axis::Vertical);
    EXPECT_EQ(grid->cellSize(), glm::vec2(100, 50));
    EXPECT_EQ(grid->spacing(), glm::vec2(10, 5));
    EXPECT_EQ(grid->constraint(), GridLayout::Constraint::FixedRows);
    EXPECT_EQ(grid->constraintCount(), 2);
    // Child order follows the "children" array: 0 is Row, 1 is Column.
    SceneObject* rowSo = so->transform()->child(0)->sceneObject();
    auto* row = rowSo->getComponent<HorizontalLayout>();
    EXPECT_EQ(row->padding().top, 3);
    EXPECT_FLOAT_EQ(row->spacing(), 4);
    EXPECT_TRUE(row->childControlWidth());
    EXPECT_FALSE(row->childControlHeight());
    EXPECT_FALSE(row->childForceExpandWidth());
    EXPECT_TRUE(row->childForceExpandHeight());
    auto* e = rowSo->getComponent<LayoutElement>();
    EXPECT_TRUE(e->ignoreLayout());
    EXPECT_EQ(glm::vec4(e->minWidth(), e->minHeight(), e->preferredWidth(), e->preferredHeight()),
              glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(glm::vec2(e->flexibleWidth(), e->flexibleHeight()), glm::vec2(5, 6));
    EXPECT_EQ(e->layoutPriority(), 7);
    auto* fit = rowSo->getComponent<AspectFitter>();
    EXPECT_EQ(fit->aspectMode(), AspectFitter::Mode::EnvelopeParent);
    EXPECT_FLOAT_EQ(fit->aspectRatio(), 1.5f);
    EXPECT_EQ(so->transform()->child(1)->sceneObject()->getComponent<VerticalLayout>()->padding().bottom, 9);
    // Saved again, the fields come back the same.
    SceneObject* again = ObjectTemplate::read(ObjectTemplate::write(*so), {}, "again")->instantiate(nullptr);
    // This grid has been through writing, reading and instantiating once more. Comparing it with
    // the first one covers numbers, an enum saved by name and the alignment.
    auto* grid2 = again->getComponent<GridLayout>();
    EXPECT_EQ(grid2->padding(), grid->padding());
    EXPECT_EQ(grid2->startCorner(), GridLayout::Corner::LowerLeft);
    EXPECT_EQ(grid2->childAlignment(), ChildAlignment::UpperRight);
}

} // namespace

/*
 * Exposes GridLayout to Lua as Engine.UI.GridLayout, on top of the bound group base. Scripts get
 * the three enumerations and the six settings; the placement helpers and the layout steps are not
 * bound here.
 */
#include "engine/ui/layout/GridLayout.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIGridLayout) {
    using engine::ui::GridLayout;
    // The enumerations give scripts names for the values that startCorner, startAxis and
    // constraint take. Property writes use the C++ setters, so a constraintCount of 0 from a
    // script is stored as 1. Both cellSize and spacing are two-component vectors, unlike the
    // single spacing number of the box layouts.
    lua.bindClass<GridLayout>("Engine.UI.GridLayout")
        .base<engine::ui::LayoutGroupBase>()
        .enumeration<GridLayout::Corner>("Corner", {{"UpperLeft", GridLayout::Corner::UpperLeft},
                                                    {"UpperRight", GridLayout::Corner::UpperRight},
                                                    {"LowerLeft", GridLayout::Corner::LowerLeft},
                                                    {"LowerRight", GridLayout::Corner::LowerRight}})
        .enumeration<GridLayout::Axis>("Axis", {{"Horizontal", GridLayout::Axis::Horizontal},
                                                {"Vertical", GridLayout::Axis::Vertical}})
        .enumeration<GridLayout::Constraint>("Constraint", {{"Flexible", GridLayout::Constraint::Flexible},
                                                            {"FixedColumns", GridLayout::Constraint::FixedColumns},
                                                            {"FixedRows", GridLayout::Constraint::FixedRows}})
        .property("cellSize", &GridLayout::cellSize, &GridLayout::setCellSize)
        .property("spacing", &GridLayout::spacing, &GridLayout::setSpacing)
        .property("startCorner", &GridLayout::startCorner, &GridLayout::setStartCorner)
        .property("startAxis", &GridLayout::startAxis, &GridLayout::setStartAxis)
        .property("constraint", &GridLayout::constraint, &GridLayout::setConstraint)
        .property("constraintCount", &GridLayout::constraintCount, &GridLayout::setConstraintCount);
}
} // namespace

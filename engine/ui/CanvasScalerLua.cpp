#include "engine/ui/CanvasScaler.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUICanvasScaler) {
    using engine::ui::CanvasScaler;
    lua.bindClass<CanvasScaler>("Engine.UI.CanvasScaler")
        .base<engine::ui::UIBehaviour>()
        .enumeration<CanvasScaler::ScaleMode>("ScaleMode",
                                              {{"ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize},
                                               {"ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize},
                                               {"ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize}})
        .enumeration<CanvasScaler::ScreenMatchMode>("ScreenMatchMode",
                                                    {{"MatchWidthOrHeight",
                                                      CanvasScaler::ScreenMatchMode::MatchWidthOrHeight},
                                                     {"Expand", CanvasScaler::ScreenMatchMode::Expand},
                                                     {"Shrink", CanvasScaler::ScreenMatchMode::Shrink}})
        .property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::setUiScaleMode)
        .property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::setScaleFactor)
        .property("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::setReferenceResolution)
        .property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::setScreenMatchMode)
        .property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::setMatchWidthOrHeight)
        .property("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit,
                  &CanvasScaler::setReferencePixelsPerUnit);
}
} // namespace

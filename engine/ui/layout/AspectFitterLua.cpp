/*
 * Exposes AspectFitter to Lua scripts as Engine.UI.AspectFitter, with its mode enumeration, two
 * properties and a Fit method that applies the current mode on demand.
 */
#include "engine/ui/layout/AspectFitter.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIAspectFitter) {
    using engine::ui::AspectFitter;
    // Writes from scripts go through the C++ setters, so the lower bound on aspectRatio holds for
    // them too. The layout callbacks are not bound here.
    lua.bindClass<AspectFitter>("Engine.UI.AspectFitter")
        .base<engine::ui::UIBehaviour>()
        .enumeration<AspectFitter::Mode>("Mode", {{"None", AspectFitter::Mode::None},
                                                  {"WidthControlsHeight", AspectFitter::Mode::WidthControlsHeight},
                                                  {"HeightControlsWidth", AspectFitter::Mode::HeightControlsWidth},
                                                  {"FitInParent", AspectFitter::Mode::FitInParent},
                                                  {"EnvelopeParent", AspectFitter::Mode::EnvelopeParent}})
        .property("aspectMode", &AspectFitter::aspectMode, &AspectFitter::setAspectMode)
        .property("aspectRatio", &AspectFitter::aspectRatio, &AspectFitter::setAspectRatio)
        .method("Fit", &AspectFitter::fit);
}
} // namespace

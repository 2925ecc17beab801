/*
 * Makes Image and RawImage usable from Lua under the same type and value names as their serialized
 * form. Properties are bound to the C++ getters and setters, so a script's write meets the same
 * clamping, equality checks and dirty marking as a call from C++.
 */
#include "engine/ui/Image.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineUIImage) {
    using engine::ui::Graphic;
    using engine::ui::Image;
    using engine::ui::RawImage;
    // Writing fillMethod sets fillOrigin back to 0, so a script writes the origin second. Reading
    // overrideSprite gives the plain sprite when no live override is set.
    lua.bindClass<Image>("Engine.UI.Image")
        .base<Graphic>()
        .enumeration<Image::Type>("Type", {{"Simple", Image::Type::Simple},
                                           {"Sliced", Image::Type::Sliced},
                                           {"Tiled", Image::Type::Tiled},
                                           {"Filled", Image::Type::Filled}})
        .enumeration<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                       {"Vertical", Image::FillMethod::Vertical},
                                                       {"Radial90", Image::FillMethod::Radial90},
                                                       {"Radial180", Image::FillMethod::Radial180},
                                                       {"Radial360", Image::FillMethod::Radial360}})
        .property("sprite", &Image::sprite, &Image::setSprite)
        .property("overrideSprite", &Image::overrideSprite, &Image::setOverrideSprite)
        .property("type", &Image::type, &Image::setType)
        .property("fillMethod", &Image::fillMethod, &Image::setFillMethod)
        .property("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .property("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin)
        .property("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise)
        .property("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
        .property("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold,
                  &Image::setAlphaHitTestMinimumThreshold);
    // The texture getter gives null once the texture is destroyed. The uvRect getter returns a
    // copy, so a changed rectangle has to be assigned back to reach setUvRect.
    lua.bindClass<RawImage>("Engine.UI.RawImage")
        .base<Graphic>()
        .property("texture", &RawImage::texture, &RawImage::setTexture)
        .property("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
}
} // namespace

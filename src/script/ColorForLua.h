#pragma once
// A floating-point colour as a mutable reference object for the scripts.
// Components keep whatever values they are given (no clamping).
#include "engine/render/Color.h"

#include <memory>

namespace Client::Library {

class ColorForLua {
public:
    // The engine's floating-point colour (r, g, b, a).
    using Color = engine::Color;

    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;

    static std::shared_ptr<ColorForLua> CreateColorForLua() { return std::make_shared<ColorForLua>(); }
    static std::shared_ptr<ColorForLua> CreateColorForLua(float r, float g, float b, float a) {
        auto c = std::make_shared<ColorForLua>();
        c->r = r;
        c->g = g;
        c->b = b;
        c->a = a;
        return c;
    }
    // Full alpha.
    static std::shared_ptr<ColorForLua> CreateColorForLua(float r, float g, float b) {
        return CreateColorForLua(r, g, b, 1.0f);
    }
    static std::shared_ptr<ColorForLua> CreateColorForLua(const Color& c) {
        return CreateColorForLua(c.r, c.g, c.b, c.a);
    }

    Color ToColor() const { return {r, g, b, a}; }
};

} // namespace Client::Library

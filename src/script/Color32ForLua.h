#pragma once
// A colour with 8 bits per channel as a mutable reference object for the
// scripts.
#include "engine/render/Color.h"

#include <cstdint>
#include <memory>

namespace Client::Library {

class Color32ForLua {
public:
    // The engine's 8-bit colour (r, g, b, a).
    using Color32 = engine::Color32;

    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static std::shared_ptr<Color32ForLua> CreateColor32ForLua() { return std::make_shared<Color32ForLua>(); }
    static std::shared_ptr<Color32ForLua> CreateColor32ForLua(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                                              std::uint8_t a) {
        auto c = std::make_shared<Color32ForLua>();
        c->r = r;
        c->g = g;
        c->b = b;
        c->a = a;
        return c;
    }
    // Full alpha (255).
    static std::shared_ptr<Color32ForLua> CreateColor32ForLua(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return CreateColor32ForLua(r, g, b, 255);
    }
    static std::shared_ptr<Color32ForLua> CreateColor32ForLua(const Color32& c32) {
        return CreateColor32ForLua(c32.r, c32.g, c32.b, c32.a);
    }

    Color32 ToColor32() const { return {r, g, b, a}; }
};

} // namespace Client::Library

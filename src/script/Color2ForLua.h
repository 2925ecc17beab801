#pragma once
// The pair of colours of a two-colour tween as a mutable reference object
// for the scripts: ca the first colour, cb the second.
#include "script/ColorForLua.h"

#include <memory>
#include <stdexcept>

namespace Client::Library {

// Two colours, first and second, as a two-colour tween animates them.
struct Color2 {
    ColorForLua::Color ca;
    ColorForLua::Color cb;
};

class Color2ForLua {
public:
    std::shared_ptr<ColorForLua> ca;
    std::shared_ptr<ColorForLua> cb;

    // Both colours absent.
    static std::shared_ptr<Color2ForLua> CreateColor2ForLua() { return std::make_shared<Color2ForLua>(); }
    static std::shared_ptr<Color2ForLua> CreateColor2ForLua(const Color2& c2) {
        auto c = std::make_shared<Color2ForLua>();
        c->ca = ColorForLua::CreateColorForLua(c2.ca);
        c->cb = ColorForLua::CreateColorForLua(c2.cb);
        return c;
    }

    // Throws std::logic_error when a colour is absent.
    Color2 ToColor2() const {
        if (!ca || !cb) throw std::logic_error("Color2ForLua.ToColor2: ca or cb is null");
        return {ca->ToColor(), cb->ToColor()};
    }
};

} // namespace Client::Library

#pragma once
// Font of UI texts. The headless metric is monospaced: every glyph advances
// one font size (one em), and a line is one font size high times the line
// spacing. Layout code may rely on exactly this. The glyphs sit in an atlas
// of 16 x 16 equal cells over uv 0..1: code point c is in cell c mod 256,
// column (c mod 256) mod 16 from u = 0, row (c mod 256) / 16 from v = 0.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Rect.h"

#include <memory>
#include <string>

namespace engine {

class Font : public Object {
public:
    explicit Font(std::string name = "Default") : Object(std::move(name)) {}

    // Horizontal advance of one glyph at a font size.
    float glyphAdvance(char32_t codepoint, int fontSize) const;
    float lineHeight(int fontSize) const { return static_cast<float>(fontSize); }
    // The glyph's cell of the atlas, in uv.
    Rect glyphUvRect(char32_t codepoint) const;

    // The built-in font, used by texts without a font of their own.
    static const std::shared_ptr<Font>& defaultFont();
};

} // namespace engine

VESK_ASSET_KIND(engine::Font, "Font")

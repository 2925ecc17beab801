#pragma once
// Font of UI texts. The headless metric is monospaced: every glyph advances
// one font size (one em), and a line is one font size high times the line
// spacing. Layout code may rely on exactly this.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"

#include <memory>
#include <string>

namespace engine {

class Font : public Object {
public:
    explicit Font(std::string name = "Default") : Object(std::move(name)) {}

    // Horizontal advance of one glyph at a font size.
    float glyphAdvance(char32_t codepoint, int fontSize) const;
    float lineHeight(int fontSize) const { return static_cast<float>(fontSize); }

    // The built-in font, used by texts without a font of their own.
    static const std::shared_ptr<Font>& defaultFont();
};

} // namespace engine

VESK_ASSET_KIND(engine::Font, "Font")

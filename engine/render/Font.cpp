#include "engine/render/Font.h"

namespace engine {

float Font::glyphAdvance(char32_t codepoint, int fontSize) const {
    if (codepoint == U'\n' || codepoint == U'\r') return 0.0f;
    return static_cast<float>(fontSize);
}

Rect Font::glyphUvRect(char32_t codepoint) const {
    const unsigned cell = static_cast<unsigned>(codepoint) % 256u;
    constexpr float step = 1.0f / 16.0f;
    return Rect(static_cast<float>(cell % 16u) * step, static_cast<float>(cell / 16u) * step, step, step);
}

const std::shared_ptr<Font>& Font::defaultFont() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("Default");
    return font;
}

} // namespace engine

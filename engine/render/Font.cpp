#include "engine/render/Font.h"

namespace engine {

float Font::glyphAdvance(char32_t codepoint, int fontSize) const {
    if (codepoint == U'\n' || codepoint == U'\r') return 0.0f;
    return static_cast<float>(fontSize);
}

const std::shared_ptr<Font>& Font::defaultFont() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("Default");
    return font;
}

} // namespace engine

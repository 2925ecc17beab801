#pragma once
// TextGenerator: lays a text out in a rectangle on the font's metric
// (engine/render/Font.h: every glyph advances one font size, a glyph box is
// one font size high, lines are font size times line spacing apart) and
// makes its glyph quads.
//
// Layout: with wrapping on, a line breaks at its last space before a glyph
// that would pass the width (the break eats the space), else between
// glyphs; "\n" always breaks. With rich text, the markup tags <b>, <i>,
// <color=...>, <size=...> and their ends take no room. With vertical
// truncation only the lines whose line height fits the rectangle's height
// stay. Alignment places the block of lines (upper, middle, lower) and each
// line (left, centre, right) in the rectangle. Best fit takes the largest
// size from resizeTextMaxSize down to above resizeTextMinSize at which all
// lines fit the rectangle (their count times line height within its
// height, and without wrapping each line within its width), else the
// minimum size.
//
// Output, in pixels (the rectangle's units times scaleFactor): four
// vertices per visible glyph (spaces, tabs and line breaks make none), in
// the order top-left, top-right, bottom-right, bottom-left, coloured with
// the settings' colour, uv0 the glyph's cell of the font's atlas. Lines
// report where they start in the source text; the visible character count
// is the number of UTF-16 units of the source text (markup included)
// before the first line that truncation cut off, the whole length when
// none was cut.
#include "engine/render/Color.h"
#include "engine/render/Font.h"
#include "engine/render/Rect.h"
#include "engine/ui/mesh/UiVertex.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

struct TextGenerationSettings {
    std::shared_ptr<Font> font;
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    float lineSpacing = 1.0f;
    bool richText = true;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;
    // The rectangle's size (units) and the pivot that places it around the origin.
    glm::vec2 generationExtents{0.0f};
    glm::vec2 pivot{0.5f, 0.5f};
    float scaleFactor = 1.0f;
    Color color = Color::white();
};

struct TextLineInfo {
    int startCharIdx = 0; // UTF-16 index in the source text
    float height = 0;     // line height, pixels
    float topY = 0;       // top of the line's glyph boxes, pixels
};

class TextGenerator {
public:
    // One laid-out line: its visible text (markup removed) and where it starts.
    struct Line {
        std::u16string text;
        int start = 0;
    };

    // Lays out and makes the quads; false (and nothing generated) without a font.
    bool populate(const std::string& text, const TextGenerationSettings& settings);
    void invalidate();

    const std::vector<UiVertex>& vertices() const { return m_vertices; }
    int vertexCount() const { return static_cast<int>(m_vertices.size()); }
    int characterCountVisible() const { return m_visible; }
    const std::vector<TextLineInfo>& lines() const { return m_lines; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    int fontSizeUsedForBestFit() const { return m_fontSizeUsed; }
    // Number of populate calls that generated (for tests of fit loops).
    int populateCount() const { return m_populates; }

    // All lines of a text at a size in a width (no truncation); none for a
    // text without visible characters.
    static std::vector<Line> layout(const std::string& text, const Font& font, int fontSize, float width, bool wrap,
                                    bool richText);
    // The best-fit size for the settings (their fontSize when best fit is off).
    static int fitSize(const std::string& text, const TextGenerationSettings& settings);
    // Lines that stay after vertical truncation at a size.
    static std::size_t keptLines(std::size_t lines, float height, float lineHeight);
    // Advance of a UTF-16 string at a size (every unit counted, markup too).
    static float measure(const Font& font, std::u16string_view s, int fontSize);
    // The text without markup tags.
    static std::string stripMarkup(const std::string& s);

private:
    std::vector<UiVertex> m_vertices;
    std::vector<TextLineInfo> m_lines;
    int m_visible = 0;
    int m_fontSizeUsed = 0;
    int m_populates = 0;
};

} // namespace engine::ui

/*
 * Turns UTF-8 text into positioned glyph quads by way of UTF-16, a glyph list and wrapped lines.
 * Each glyph remembers its place in the source, which lets line starts and the visible count refer
 * to the original text although markup has been skipped. Best fit repeats the wrapping at one size
 * after another, and populate then wraps once more at the chosen size. The static functions keep
 * no state, while populate's results stay in the members until the next populate or invalidate.
 */
#include "engine/ui/mesh/TextGenerator.h"

#include "engine/core/Utf16.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

struct Glyph {
    char32_t cp;
    int src; // UTF-16 index in the source
    int len; // UTF-16 units (2 for a surrogate pair)
};

struct GlyphLine {
    std::vector<Glyph> glyphs;
    int start = 0;
};

char32_t glyphAt(std::u16string_view s, std::size_t i, std::size_t& len) {
    const char16_t c = s[i];
    // Only a complete pair is joined: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. An
    // unpaired surrogate falls through and counts as a glyph of one unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        len = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    len = 1;
    return c;
}

bool startsWith(std::u16string_view s, std::size_t at, std::string_view ascii) {
    // The subtraction is unsigned, so at must not exceed s.size().
    if (s.size() - at < ascii.size()) return false;
    for (std::size_t k = 0; k < ascii.size(); ++k)
        if (s[at + k] != static_cast<char16_t>(ascii[k])) return false;
    return true;
}

// Units of a markup tag starting at i, 0 when none starts there.
std::size_t tagLength(std::u16string_view s, std::size_t i) {
    // Matching is exact and case-sensitive, so "<B>" stays visible text.
    static constexpr std::string_view plain[] = {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
    static constexpr std::string_view valued[] = {"<color=", "<size="};
    for (auto tag : plain)
        if (startsWith(s, i, tag)) return tag.size();
    for (auto tag : valued)
        if (startsWith(s, i, tag)) {
            auto end = s.find(u'>', i);
            // "<size=20>" gives 9. Without a closing '>' the result is 0 and the characters are
            // laid out as ordinary text.
            return end == std::u16string_view::npos ? 0 : end + 1 - i;
        }
    return 0;
}

std::vector<Glyph> glyphsOf(std::u16string_view u, bool rich) {
    std::vector<Glyph> out;
    out.reserve(u.size());
    for (std::size_t i = 0, n; i < u.size(); i += n) {
        if (rich && u[i] == u'<')
            if (std::size_t t = tagLength(u, i)) {
                n = t;
                continue;
            }
        const char32_t cp = glyphAt(u, i, n);
        out.push_back({cp, static_cast<int>(i), static_cast<int>(n)});
    }
    return out;
}

// Greedy wrapping in one pass. At size 10 with an advance of 10 and a width of 40, "ab cd" fills
// up at "ab c"; the d passes the width, so the line is cut back to "ab", the c moves down and the
// next line becomes "cd" with start 3.
std::vector<GlyphLine> wrapLines(const std::vector<Glyph>& glyphs, const Font& f, int size, float width, bool wrap) {
    std::vector<GlyphLine> out;
    if (glyphs.empty()) return out;
    GlyphLine line;
    float lineWidth = 0;
    long lastSpace = -1; // index in line.glyphs of the last space
    auto flush = [&](int nextStart) {
        out.push_back(std::move(line));
        line = GlyphLine{};
        line.start = nextStart;
        lineWidth = 0;
        lastSpace = -1;
    };
    for (const Glyph& g : glyphs) {
        if (g.cp == U'\n') {
            flush(g.src + g.len);
            continue;
        }
        const float adv = f.glyphAdvance(g.cp, size);
        // The test for an empty line lets a glyph wider than the width still take a line, rather
        // than leaving an empty one before it.
        if (wrap && !line.glyphs.empty() && lineWidth + adv > width) {
            if (g.cp == U' ') { // the break eats the space
                flush(g.src + g.len);
                continue;
            }
            if (lastSpace >= 0) {
                std::vector<Glyph> rest(line.glyphs.begin() + lastSpace + 1, line.glyphs.end());
                line.glyphs.resize(static_cast<std::size_t>(lastSpace));
                // rest is empty when the space was the line's last glyph; the new line then starts
                // at the current glyph.
                flush(rest.empty() ? g.src : rest.front().src);
                line.glyphs = std::move(rest);
                for (const Glyph& r : line.glyphs) lineWidth += f.glyphAdvance(r.cp, size);
            } else {
                flush(g.src);
            }
        }
        if (g.cp == U' ') lastSpace = static_cast<long>(line.glyphs.size());
        line.glyphs.push_back(g);
        lineWidth += adv;
    }
    // Pushed even when empty, so "a\n" gives two lines.
    out.push_back(std::move(line));
    return out;
}

float lineWidthOf(const GlyphLine& l, const Font& f, int size) {
    float w = 0;
    for (const Glyph& g : l.glyphs) w += f.glyphAdvance(g.cp, size);
    return w;
}

// Matters for drawing only: wrapLines looks for U+0020 alone, so the no-break space 0xA0 makes no
// quad and is not remembered as a place to break.
bool isBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\r' || c == 0xA0 || c == 0x3000; }

} // namespace

std::string TextGenerator::stripMarkup(const std::string& s) {
    const std::u16string u = toUtf16(s);
    std::u16string out;
    out.reserve(u.size());
    for (const Glyph& g : glyphsOf(u, true))
        out.append(u, static_cast<std::size_t>(g.src), static_cast<std::size_t>(g.len));
    return toUtf8(out);
}

float TextGenerator::measure(const Font& font, std::u16string_view u, int fontSize) {
    float w = 0;
    for (std::size_t i = 0, n; i < u.size(); i += n) w += font.glyphAdvance(glyphAt(u, i, n), fontSize);
    return w;
}

std::vector<TextGenerator::Line> TextGenerator::layout(const std::string& text, const Font& font, int fontSize,
                                                       float width, bool wrap, bool richText) {
    const std::u16string u = toUtf16(text);
    std::vector<Line> out;
    for (const GlyphLine& l : wrapLines(glyphsOf(u, richText), font, fontSize, width, wrap)) {
        Line line;
        line.start = l.start;
        for (const Glyph& g : l.glyphs)
            line.text.append(u, static_cast<std::size_t>(g.src), static_cast<std::size_t>(g.len));
        out.push_back(std::move(line));
    }
    return out;
}

std::size_t TextGenerator::keptLines(std::size_t lines, float height, float lineHeight) {
    // With no positive line height there is nothing to divide by, and every line stays.
    if (lineHeight <= 0) return lines;
    // The small addend keeps a line that fits exactly when rounding puts the quotient just below a
    // whole number, such as 2.99999 for 3.
    const float fit = std::floor(height / lineHeight + 1e-4f);
    const std::size_t keep = fit > 0 ? static_cast<std::size_t>(fit) : 0;
    return std::min(lines, keep);
}

int TextGenerator::fitSize(const std::string& text, const TextGenerationSettings& s) {
    if (!s.resizeTextForBestFit) return s.fontSize;
    const Font& f = s.font ? *s.font : *Font::defaultFont();
    const glm::vec2 ext = s.generationExtents;
    const bool wrap = s.horizontalOverflow == HorizontalWrapMode::Wrap;
    // Glyphs hold code points and positions, not views, so the temporary UTF-16 string may go.
    // Tags do not depend on the size, so one list serves all the tries.
    const std::vector<Glyph> glyphs = glyphsOf(toUtf16(text), s.richText);
    const int lo = std::max(0, std::min(s.resizeTextMinSize, s.resizeTextMaxSize));
    // With limits 10 and 40 it tries 40 down to 11, then returns 10 untested, so the text may
    // still overflow at that size. Limits given in reverse order work the same.
    for (int size = std::max(s.resizeTextMinSize, s.resizeTextMaxSize); size > lo; --size) {
        const auto lines = wrapLines(glyphs, f, size, ext.x, wrap);
        bool fits = static_cast<float>(lines.size()) * f.lineHeight(size) * s.lineSpacing <= ext.y;
        if (fits && !wrap)
            for (const auto& l : lines) fits = fits && lineWidthOf(l, f, size) <= ext.x;
        if (fits) return size;
    }
    return lo;
}

void TextGenerator::invalidate() {
    m_vertices.clear();
    m_lines.clear();
    m_visible = 0;
    m_fontSizeUsed = 0;
}

bool TextGenerator::populate(const std::string& text, const TextGenerationSettings& s) {
    // Clearing comes before the font check, so a call without a font leaves no results of an
    // earlier text. The populate count is not reset.
    invalidate();
    if (!s.font) return false;
    ++m_populates;
    const Font& f = *s.font;
    const int size = fitSize(text, s);
    m_fontSizeUsed = size;
    const std::u16string u = toUtf16(text);
    const glm::vec2 ext = s.generationExtents;
    auto lines = wrapLines(glyphsOf(u, s.richText), f, size, ext.x, s.horizontalOverflow == HorizontalWrapMode::Wrap);
    const float lh = f.lineHeight(size) * s.lineSpacing;
    std::size_t keep = lines.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) keep = keptLines(lines.size(), ext.y, lh);
    // Has to be read before the resize drops the cut lines. For "ab\ncd" with one line kept it is
    // 3, the line break included.
    m_visible = keep < lines.size() ? lines[keep].start : static_cast<int>(u.size());
    lines.resize(keep);

    // The pivot lies at the origin: 100 by 20 with pivot (0.5, 0.5) spans -50 to 50 and -10 to 10.
    const Rect r(-s.pivot.x * ext.x, -s.pivot.y * ext.y, ext.x, ext.y);
    const float block = static_cast<float>(lines.size()) * lh;
    const int a = static_cast<int>(s.textAnchor);
    // Depends on the order of TextAnchor: MiddleRight is 5, giving row 1 and column 2.
    const int row = a / 3, column = a % 3; // row: upper, middle, lower; column: left, centre, right
    // y points up, so top starts at the block's upper edge and falls by lh per line. The block
    // counts only the lines kept.
    float top = row == 0 ? r.yMax() : row == 1 ? r.center().y + block * 0.5f : r.y + block;
    const float k = s.scaleFactor;
    // Leaves out the line spacing, which moves lines apart without stretching their glyphs.
    const float glyphHeight = f.lineHeight(size);
    const Color32 color = toColor32(s.color);
    m_vertices.reserve(u.size() * 4);
    for (const GlyphLine& l : lines) {
        // Trailing spaces still on the line count towards its width, so they shift centred and
        // right-aligned text left.
        const float w = lineWidthOf(l, f, size);
        float x = column == 0 ? r.x : column == 1 ? r.center().x - w * 0.5f : r.xMax() - w;
        m_lines.push_back({l.start, lh * k, top * k});
        for (const Glyph& g : l.glyphs) {
            const float adv = f.glyphAdvance(g.cp, size);
            if (!isBlank(g.cp)) {
                const Rect uv = f.glyphUvRect(g.cp);
                // Layout runs in rectangle units; the scale is applied only to the output, so it
                // cannot change where lines break.
                const float x0 = x * k, x1 = (x + adv) * k, y0 = (top - glyphHeight) * k, y1 = top * k;
                m_vertices.push_back(UiVertex::at({x0, y1, 0}, color, {uv.xMin(), uv.yMax()}));
                m_vertices.push_back(UiVertex::at({x1, y1, 0}, color, {uv.xMax(), uv.yMax()}));
                m_vertices.push_back(UiVertex::at({x1, y0, 0}, color, {uv.xMax(), uv.yMin()}));
                m_vertices.push_back(UiVertex::at({x0, y0, 0}, color, {uv.xMin(), uv.yMin()}));
            }
            // Blanks advance too, which leaves their gap although they make no quad.
            x += adv;
        }
        top -= lh;
    }
    return true;
}

} // namespace engine::ui

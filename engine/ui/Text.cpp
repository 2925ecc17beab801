#include "engine/ui/Text.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Utf16.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
// Glyphs of a UTF-16 string: a surrogate pair is one glyph.
char32_t glyphAt(const std::u16string& s, std::size_t i, std::size_t& len) {
    char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        len = 2;
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    len = 1;
    return c;
}

bool startsWith(const std::string& s, std::size_t at, const char* prefix) {
    return s.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}
} // namespace

void Text::setText(const std::string& t) {
    if (t == m_text) return;
    m_text = t;
    setVerticesDirty();
    setLayoutDirty();
}

std::shared_ptr<Font> Text::font() const {
    if (m_font && !m_font->isDestroyed()) return m_font;
    return Font::defaultFont();
}

void Text::setFont(std::shared_ptr<Font> f) {
    if (f == m_font) return;
    m_font = std::move(f);
    setAllDirty();
}

#define VESK_TEXT_SETTER(Name, Field, Type)   \
    void Text::Name(Type v) {                 \
        if (v == Field) return;               \
        Field = v;                            \
        setVerticesDirty();                   \
        setLayoutDirty();                     \
    }
VESK_TEXT_SETTER(setFontStyle, m_fontStyle, FontStyle)
VESK_TEXT_SETTER(setLineSpacing, m_lineSpacing, float)
VESK_TEXT_SETTER(setSupportRichText, m_richText, bool)
VESK_TEXT_SETTER(setAlignment, m_alignment, TextAnchor)
VESK_TEXT_SETTER(setHorizontalOverflow, m_hOverflow, HorizontalWrapMode)
VESK_TEXT_SETTER(setVerticalOverflow, m_vOverflow, VerticalWrapMode)
VESK_TEXT_SETTER(setResizeTextForBestFit, m_bestFit, bool)
VESK_TEXT_SETTER(setResizeTextMinSize, m_minSize, int)
VESK_TEXT_SETTER(setResizeTextMaxSize, m_maxSize, int)
#undef VESK_TEXT_SETTER

void Text::setFontSize(int s) {
    s = std::max(0, s);
    if (s == m_fontSize) return;
    m_fontSize = s;
    setVerticesDirty();
    setLayoutDirty();
}

std::string Text::stripMarkup(const std::string& s) {
    static const char* const plain[] = {"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
    static const char* const valued[] = {"<color=", "<size="};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '<') {
            bool skipped = false;
            for (const char* tag : plain)
                if (startsWith(s, i, tag)) {
                    i += std::char_traits<char>::length(tag);
                    skipped = true;
                    break;
                }
            if (!skipped)
                for (const char* tag : valued)
                    if (startsWith(s, i, tag)) {
                        auto end = s.find('>', i);
                        if (end != std::string::npos) {
                            i = end + 1;
                            skipped = true;
                        }
                        break;
                    }
            if (skipped) continue;
        }
        out += s[i++];
    }
    return out;
}

float Text::measure(const Font& font, const std::string& s, int fontSize) {
    const std::u16string u = toUtf16(s);
    float w = 0;
    for (std::size_t i = 0, n; i < u.size(); i += n) w += font.glyphAdvance(glyphAt(u, i, n), fontSize);
    return w;
}

std::string Text::visibleText() const { return m_richText ? stripMarkup(m_text) : m_text; }

float Text::lineHeight(int size) const { return font()->lineHeight(size) * m_lineSpacing; }

std::vector<std::string> Text::layout(int size, float width, bool wrap) const {
    std::vector<std::string> out;
    const std::string visible = visibleText();
    if (visible.empty()) return out;
    const Font& f = *font();
    const std::u16string u = toUtf16(visible);
    std::u16string line;
    float lineWidth = 0;
    long lastSpace = -1; // index in line of the last space
    auto flush = [&] {
        out.push_back(toUtf8(line));
        line.clear();
        lineWidth = 0;
        lastSpace = -1;
    };
    for (std::size_t i = 0, n; i < u.size(); i += n) {
        const char32_t c = glyphAt(u, i, n);
        if (c == U'\n') {
            flush();
            continue;
        }
        const float adv = f.glyphAdvance(c, size);
        if (wrap && !line.empty() && lineWidth + adv > width) {
            if (c == U' ') { // the break eats the space
                flush();
                continue;
            }
            if (lastSpace >= 0) {
                std::u16string rest = line.substr(static_cast<std::size_t>(lastSpace) + 1);
                line.resize(static_cast<std::size_t>(lastSpace));
                flush();
                line = rest;
                lineWidth = measure(f, toUtf8(rest), size);
            } else {
                flush();
            }
        }
        if (c == U' ') lastSpace = static_cast<long>(line.size());
        line.append(u, i, n);
        lineWidth += adv;
    }
    flush();
    return out;
}

float Text::preferredWidth() const {
    float w = 0;
    const Font& f = *font();
    for (const auto& l : layout(m_fontSize, 0, false)) w = std::max(w, measure(f, l, m_fontSize));
    return w;
}

float Text::preferredHeight() const {
    const RectTransform* rt = rectTransform();
    const float width = rt ? rt->rect().width : 0.0f;
    return static_cast<float>(layout(m_fontSize, width, m_hOverflow == HorizontalWrapMode::Wrap).size()) *
           lineHeight(m_fontSize);
}

int Text::fontSizeUsedForBestFit() const {
    if (!m_bestFit) return m_fontSize;
    const RectTransform* rt = rectTransform();
    if (!rt) return m_fontSize;
    const Rect r = rt->rect();
    const bool wrap = m_hOverflow == HorizontalWrapMode::Wrap;
    const Font& f = *font();
    const int lo = std::max(0, std::min(m_minSize, m_maxSize));
    for (int size = std::max(m_minSize, m_maxSize); size > lo; --size) {
        auto ls = layout(size, r.width, wrap);
        bool fits = static_cast<float>(ls.size()) * lineHeight(size) <= r.height;
        if (fits && !wrap)
            for (const auto& l : ls) fits = fits && measure(f, l, size) <= r.width;
        if (fits) return size;
    }
    return lo;
}

std::vector<std::string> Text::lines() const {
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect();
    const int size = fontSizeUsedForBestFit();
    auto ls = layout(size, r.width, m_hOverflow == HorizontalWrapMode::Wrap);
    if (m_vOverflow == VerticalWrapMode::Truncate) {
        const float lh = lineHeight(size);
        std::size_t keep = lh > 0 ? static_cast<std::size_t>(std::floor(r.height / lh + 1e-4f)) : ls.size();
        if (ls.size() > keep) ls.resize(keep);
    }
    return ls;
}

} // namespace engine::ui

using engine::ui::Text;
using engine::ui::TextAnchor;

VESK_SERIALIZED_COMPONENT(engine::ui::Text, "Engine.UI.Text", engine::ui::Graphic) {
    using namespace engine::ui;
    fields.add("text", &Text::text, &Text::setText)
        .add("font", &Text::customFont, &Text::setFont)
        .add("fontSize", &Text::fontSize, &Text::setFontSize)
        .enumeration("fontStyle", &Text::fontStyle, &Text::setFontStyle,
                     {{"Normal", FontStyle::Normal},
                      {"Bold", FontStyle::Bold},
                      {"Italic", FontStyle::Italic},
                      {"BoldAndItalic", FontStyle::BoldAndItalic}})
        .add("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing)
        .add("supportRichText", &Text::supportRichText, &Text::setSupportRichText)
        .enumeration("alignment", &Text::alignment, &Text::setAlignment,
                     {{"UpperLeft", TextAnchor::UpperLeft},
                      {"UpperCenter", TextAnchor::UpperCenter},
                      {"UpperRight", TextAnchor::UpperRight},
                      {"MiddleLeft", TextAnchor::MiddleLeft},
                      {"MiddleCenter", TextAnchor::MiddleCenter},
                      {"MiddleRight", TextAnchor::MiddleRight},
                      {"LowerLeft", TextAnchor::LowerLeft},
                      {"LowerCenter", TextAnchor::LowerCenter},
                      {"LowerRight", TextAnchor::LowerRight}})
        .add("alignByGeometry", &Text::alignByGeometry, &Text::setAlignByGeometry)
        .enumeration("horizontalOverflow", &Text::horizontalOverflow, &Text::setHorizontalOverflow,
                     {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
        .enumeration("verticalOverflow", &Text::verticalOverflow, &Text::setVerticalOverflow,
                     {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
        .add("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::setResizeTextForBestFit)
        .add("resizeTextMinSize", &Text::resizeTextMinSize, &Text::setResizeTextMinSize)
        .add("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::setResizeTextMaxSize);
}

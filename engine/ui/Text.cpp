#include "engine/ui/Text.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/Utf16.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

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

#define VESK_TEXT_SETTER(Name, Field, Type) \
    void Text::Name(Type v) {               \
        if (v == Field) return;             \
        Field = v;                          \
        setVerticesDirty();                 \
        setLayoutDirty();                   \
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

std::string Text::stripMarkup(const std::string& s) { return TextGenerator::stripMarkup(s); }

float Text::measure(const Font& font, const std::string& s, int fontSize) {
    return TextGenerator::measure(font, toUtf16(s), fontSize);
}

float Text::lineHeight(int size) const { return font()->lineHeight(size) * m_lineSpacing; }

std::vector<std::string> Text::layout(int size, float width, bool wrap) const {
    std::vector<std::string> out;
    for (auto& l : TextGenerator::layout(m_text, *font(), size, width, wrap, m_richText)) out.push_back(toUtf8(l.text));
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
    return TextGenerator::fitSize(m_text, generationSettings(rt->rect().size()));
}

std::vector<std::string> Text::lines() const {
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect();
    const int size = fontSizeUsedForBestFit();
    auto ls = layout(size, r.width, m_hOverflow == HorizontalWrapMode::Wrap);
    if (m_vOverflow == VerticalWrapMode::Truncate)
        ls.resize(TextGenerator::keptLines(ls.size(), r.height, lineHeight(size)));
    return ls;
}

float Text::pixelsPerUnit() const {
    const Canvas* c = canvas();
    return c ? c->scaleFactor() : 1.0f;
}

TextGenerationSettings Text::generationSettings(const glm::vec2& extents) const {
    TextGenerationSettings s;
    s.font = font();
    s.fontSize = m_fontSize;
    s.fontStyle = m_fontStyle;
    s.lineSpacing = m_lineSpacing;
    s.richText = m_richText;
    s.textAnchor = m_alignment;
    s.horizontalOverflow = m_hOverflow;
    s.verticalOverflow = m_vOverflow;
    s.resizeTextForBestFit = m_bestFit;
    s.resizeTextMinSize = m_minSize;
    s.resizeTextMaxSize = m_maxSize;
    s.generationExtents = extents;
    const RectTransform* rt = rectTransform();
    s.pivot = rt ? rt->pivot() : glm::vec2(0.5f);
    s.scaleFactor = pixelsPerUnit();
    s.color = m_color;
    return s;
}

glm::vec2 Text::pixelAdjustPoint(const glm::vec2& p) const {
    const Canvas* c = canvas();
    const Transform* t = transform();
    if (!c || !t || !c->pixelPerfect() || !c->actsAsOverlay()) return p;
    // Overlay canvases: world x, y are screen pixels.
    glm::vec3 w = t->transformPoint({p.x, p.y, 0.0f});
    w.x = std::round(w.x);
    w.y = std::round(w.y);
    const glm::vec3 back = t->inverseTransformPoint(w);
    return {back.x, back.y};
}

void Text::addGeneratedQuads(MeshBuilder& mesh) {
    const auto& verts = m_generator.vertices();
    const float unitsPerPixel = 1.0f / pixelsPerUnit();
    if (verts.empty()) return;
    const glm::vec2 first = glm::vec2(verts[0].position) * unitsPerPixel;
    glm::vec2 offset = pixelAdjustPoint(first) - first;
    const bool move = glm::dot(offset, offset) >= 9.99999944e-11f;
    std::array<UiVertex, 4> quad;
    for (std::size_t i = 0; i + 3 < verts.size(); i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            quad[k] = verts[i + k];
            quad[k].position *= unitsPerPixel;
            if (move) {
                quad[k].position.x += offset.x;
                quad[k].position.y += offset.y;
            }
        }
        mesh.addQuad(quad);
    }
}

void Text::onPopulateMesh(MeshBuilder& mesh) {
    mesh.clear();
    if (!font()) return;
    const RectTransform* rt = rectTransform();
    const glm::vec2 extents = rt ? rt->rect().size() : glm::vec2(0.0f);
    m_generator.populate(m_text, generationSettings(extents));
    addGeneratedQuads(mesh);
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

#pragma once
// Text: a UI label. Layout uses the font's monospace metric (Font.h): every
// glyph advances one font size, lines are fontSize * lineSpacing high.
// Wrapping (horizontalOverflow Wrap) breaks lines at spaces where it can,
// else between glyphs. With rich text on, markup tags (<b>, <i>,
// <color=...>, <size=...> and their ends) take no room. Best fit picks the
// largest size from resizeTextMinSize to resizeTextMaxSize at which the
// text fits the rectangle.
//
// Its mesh comes from its cached text generator (engine/ui/mesh/
// TextGenerator.h): generated in pixels (the rectangle times the canvas's
// scale factor), scaled back by 1 / pixelsPerUnit, moved by the pixel
// rounding of the first vertex on a pixel-perfect overlay canvas, and
// added four vertices (one quad) per visible glyph: top-left, top-right,
// bottom-right, bottom-left, triangles (0, 1, 2) and (2, 3, 0).
#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/mesh/TextGenerator.h"

#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class Text : public Graphic, public LayoutSizeSource {
public:
    Text() { m_color = Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1.0f); }
    Text(const Text&) = default;

    const std::string& text() const { return m_text; }
    void setText(const std::string& t);
    // The font used: the one set, else the built-in default font.
    std::shared_ptr<Font> font() const;
    const std::shared_ptr<Font>& customFont() const { return m_font; }
    void setFont(std::shared_ptr<Font> f);
    int fontSize() const { return m_fontSize; }
    void setFontSize(int s);
    FontStyle fontStyle() const { return m_fontStyle; }
    void setFontStyle(FontStyle s);
    float lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(float v);
    bool supportRichText() const { return m_richText; }
    void setSupportRichText(bool v);
    TextAnchor alignment() const { return m_alignment; }
    void setAlignment(TextAnchor a);
    bool alignByGeometry() const { return m_alignByGeometry; }
    void setAlignByGeometry(bool v) { m_alignByGeometry = v; }
    HorizontalWrapMode horizontalOverflow() const { return m_hOverflow; }
    void setHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return m_vOverflow; }
    void setVerticalOverflow(VerticalWrapMode m);
    bool resizeTextForBestFit() const { return m_bestFit; }
    void setResizeTextForBestFit(bool v);
    int resizeTextMinSize() const { return m_minSize; }
    void setResizeTextMinSize(int v);
    int resizeTextMaxSize() const { return m_maxSize; }
    void setResizeTextMaxSize(int v);

    // Width of the text at its font size with no wrapping (widest line).
    float preferredWidth() const override;
    // Height of the text at its font size, wrapped to the rectangle's width when wrapping.
    float preferredHeight() const override;
    // Sizes offered to a layout: the preferred ones above, no minimum, no
    // flexible size, priority 0.
    void calculateLayoutInputHorizontal() override {}
    void calculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    // Font size the text is laid out with: the best-fit size when best fit is on.
    int fontSizeUsedForBestFit() const;
    // Lines as laid out in the rectangle at that size (markup removed).
    std::vector<std::string> lines() const;
    int lineCount() const { return static_cast<int>(lines().size()); }

    // Advance of a string (markup counted as written) at a size in a font.
    static float measure(const Font& font, const std::string& s, int fontSize);
    // The text without markup tags.
    static std::string stripMarkup(const std::string& s);

    // Canvas pixels per unit of this text: the canvas's scale factor, 1 without a canvas.
    float pixelsPerUnit() const;
    // Generator settings for a rectangle of that size (the text's own fields,
    // the rect transform's pivot, pixelsPerUnit as scale factor).
    TextGenerationSettings generationSettings(const glm::vec2& extents) const;
    // The generator the mesh rebuild fills.
    TextGenerator& cachedTextGenerator() { return m_generator; }
    const TextGenerator& cachedTextGenerator() const { return m_generator; }
    // The point moved to the nearest pixel on a pixel-perfect overlay canvas (else unchanged).
    glm::vec2 pixelAdjustPoint(const glm::vec2& local) const;

    void onPopulateMesh(MeshBuilder& mesh) override;

protected:
    // Adds the generator's vertices to the mesh (scaled by 1 / pixelsPerUnit,
    // moved by the rounding offset of the first vertex), four at a time.
    void addGeneratedQuads(MeshBuilder& mesh);

private:
    std::vector<std::string> layout(int size, float width, bool wrap) const;
    float lineHeight(int size) const;

    TextGenerator m_generator;

    std::string m_text;
    std::shared_ptr<Font> m_font;
    int m_fontSize = 14;
    FontStyle m_fontStyle = FontStyle::Normal;
    float m_lineSpacing = 1.0f;
    bool m_richText = true;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    bool m_alignByGeometry = false;
    HorizontalWrapMode m_hOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode m_vOverflow = VerticalWrapMode::Truncate;
    bool m_bestFit = false;
    int m_minSize = 10;
    int m_maxSize = 40;
};

} // namespace engine::ui

/*
 * Turns a sprite or texture and a few shape settings into a coloured mesh, and tests screen points
 * against the sprite's alpha. Setters return early when nothing changes; otherwise they mark the
 * vertices dirty, or everything when the sprite or texture changes, and onPopulateMesh later reads
 * the fields. Image's mesh, texture, size and hit test all take their sprite from activeSprite, so
 * they agree on which one is in use.
 */
#include "engine/ui/Image.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectGeometry.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Image::setSprite(std::shared_ptr<Sprite> s) {
    if (s == m_sprite) return;
    m_sprite = std::move(s);
    setAllDirty();
}

// Falls back to the plain sprite, so a non-null result does not show that an override is set.
std::shared_ptr<Sprite> Image::overrideSprite() const { return activeSprite(); }

void Image::setOverrideSprite(std::shared_ptr<Sprite> s) {
    if (s == m_override) return;
    m_override = std::move(s);
    setAllDirty();
}

// A destroyed sprite counts as none: a destroyed override gives way to the sprite, and if that is
// destroyed too the result is null.
std::shared_ptr<Sprite> Image::activeSprite() const {
    auto o = live(m_override);
    return o ? o : live(m_sprite);
}

void Image::setType(Type t) {
    if (t == m_type) return;
    m_type = t;
    setVerticesDirty();
}
void Image::setFillMethod(FillMethod m) {
    if (m == m_fillMethod) return;
    m_fillMethod = m;
    // A new method starts from origin 0, so a caller wanting another origin sets it after the
    // method.
    m_fillOrigin = 0;
    setVerticesDirty();
}
void Image::setFillAmount(float v) {
    // std::clamp would let NaN through, and since NaN equals nothing, the check below would then
    // mark the mesh dirty on every such call.
    v = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
    if (v == m_fillAmount) return;
    m_fillAmount = v;
    setVerticesDirty();
}
void Image::setFillOrigin(int v) {
    if (v == m_fillOrigin) return;
    m_fillOrigin = v;
    setVerticesDirty();
}
void Image::setFillClockwise(bool v) {
    if (v == m_fillClockwise) return;
    m_fillClockwise = v;
    setVerticesDirty();
}
void Image::setFillCenter(bool v) {
    if (v == m_fillCenter) return;
    m_fillCenter = v;
    setVerticesDirty();
}
void Image::setPreserveAspect(bool v) {
    if (v == m_preserveAspect) return;
    m_preserveAspect = v;
    setVerticesDirty();
}

// The sprite's pixels per unit over the canvas's reference, each 100 when absent. A sprite at 200
// on a canvas at 100 gives 2, so 64 pixels cover 32 units.
float Image::pixelsPerUnit() const {
    float ref = 100.0f;
    if (Canvas* c = canvas()) ref = c->referencePixelsPerUnit();
    auto s = activeSprite();
    return (s ? s->pixelsPerUnit() : 100.0f) / ref;
}

std::shared_ptr<Texture> Image::mainTexture() const {
    auto s = activeSprite();
    return s ? s->texture() : nullptr;
}

glm::vec2 Image::nativeSize() const {
    auto s = activeSprite();
    return s ? s->rect().size() / pixelsPerUnit() : glm::vec2(0.0f);
}

void Image::setNativeSize() {
    RectTransform* rt = rectTransform();
    if (!activeSprite() || !rt) return;
    // Both anchors are brought to one point first, so that the size delta alone gives the size.
    rt->setAnchorMax(rt->anchorMin());
    rt->setSizeDelta(nativeSize());
    setAllDirty();
}

bool Image::isRaycastLocationValid(const glm::vec2& sp, const Camera* cam) const {
    if (m_alphaThreshold <= 0.0f) return true;
    if (m_alphaThreshold > 1.0f) return false;
    auto s = activeSprite();
    const RectTransform* rt = rectTransform();
    // With no pixels to test, the alpha test accepts the point.
    if (!s || !s->texture() || !rt) return true;
    auto local = RectGeometry::screenPointToLocalPointInRectangle(*rt, sp, cam);
    if (!local) return false;
    const Rect r = drawingRect();
    if (r.width <= 0 || r.height <= 0) return false;
    const float u = (local->x - r.x) / r.width, v = (local->y - r.y) / r.height;
    if (u < 0 || u > 1 || v < 0 || v > 1) return false;
    const Rect& tr = s->textureRect();
    // At u = 1 the index would fall one past the sprite, so it is clamped to the last pixel. With
    // x 10 and width 32, u = 0.5 reads column 26, and u = 1 gives 42, clamped to 41.
    const int px = std::clamp(static_cast<int>(std::floor(tr.x + u * tr.width)), static_cast<int>(tr.x),
                              static_cast<int>(tr.xMax()) - 1);
    const int py = std::clamp(static_cast<int>(std::floor(tr.y + v * tr.height)), static_cast<int>(tr.y),
                              static_cast<int>(tr.yMax()) - 1);
    return s->texture()->getPixel(px, py).a >= m_alphaThreshold;
}

Rect Image::drawingRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return Rect();
    Rect r = rt->rect();
    auto s = activeSprite();
    // The height checks keep the two ratios from dividing by zero.
    if (m_preserveAspect && s && s->rect().height > 0 && r.height > 0) {
        // The sprite fitted inside the rectangle around the pivot.
        const float spriteRatio = s->rect().width / s->rect().height, rectRatio = r.width / r.height;
        const glm::vec2 pivot = rt->pivot();
        if (spriteRatio > rectRatio) {
            // A relatively wider sprite keeps the full width. A 200 by 100 sprite in a 100 by 100
            // rectangle gets h = 50, and a pivot y of 0.5 moves it up by 25.
            const float h = r.width / spriteRatio;
            r = Rect(r.x, r.y + (r.height - h) * pivot.y, r.width, h);
        } else {
            const float w = r.height * spriteRatio;
            r = Rect(r.x + (r.width - w) * pivot.x, r.y, w, r.height);
        }
    }
    return r;
}

void Image::onPopulateMesh(MeshBuilder& mesh) {
    mesh.clear();
    if (!rectTransform()) return;
    auto s = activeSprite();
    const Color32 c = toColor32(m_color);
    glm::vec4 outer(0, 0, 1, 1), inner(0, 0, 1, 1);
    glm::vec4 border(0.0f);
    if (s && s->texture() && s->texture()->width() > 0 && s->texture()->height() > 0) {
        const float tw = static_cast<float>(s->texture()->width()), th = static_cast<float>(s->texture()->height());
        const Rect& tr = s->textureRect();
        border = s->border();
        outer = {tr.xMin() / tw, tr.yMin() / th, tr.xMax() / tw, tr.yMax() / th};
        // The border holds left, bottom, right and top in x, y, z and w, in pixels. On a texture
        // 256 wide, a sprite from 64 to 128 with 16 pixel borders has outer u 0.25 to 0.5 and
        // inner u 0.3125 to 0.4375.
        inner = {(tr.xMin() + border.x) / tw, (tr.yMin() + border.y) / th, (tr.xMax() - border.z) / tw,
                 (tr.yMax() - border.w) / th};
    }
    switch (m_type) {
    case Type::Simple:
    case Type::Tiled: ImageMesh::simple(mesh, drawingRect(), outer, c); return;
    case Type::Sliced:
        if (border == glm::vec4(0.0f)) {
            ImageMesh::simple(mesh, rectTransform()->rect(), outer, c);
            return;
        }
        // Borders are in pixels but the rectangle is in canvas units, hence the division: 16
        // pixels at 2 per unit become 8 units.
        ImageMesh::sliced(mesh, rectTransform()->rect(), border / pixelsPerUnit(), outer, inner, c, m_fillCenter);
        return;
    case Type::Filled:
        ImageMesh::filled(mesh, drawingRect(), outer, c, m_fillMethod, m_fillAmount, m_fillOrigin, m_fillClockwise);
        return;
    }
}

void RawImage::onPopulateMesh(MeshBuilder& mesh) {
    mesh.clear();
    const RectTransform* rt = rectTransform();
    if (!rt) return;
    ImageMesh::simple(mesh, rt->rect(), {m_uvRect.xMin(), m_uvRect.yMin(), m_uvRect.xMax(), m_uvRect.yMax()},
                      toColor32(m_color));
}

void RawImage::setTexture(std::shared_ptr<Texture> t) {
    if (t == m_texture) return;
    m_texture = std::move(t);
    setAllDirty();
}

void RawImage::setUvRect(const Rect& r) {
    if (r == m_uvRect) return;
    m_uvRect = r;
    setVerticesDirty();
}

void RawImage::setNativeSize() {
    auto t = texture();
    RectTransform* rt = rectTransform();
    if (!t || !rt) return;
    rt->setAnchorMax(rt->anchorMin());
    // Showing half the width of a 255 pixel texture gives 127.5, rounded to 128.
    rt->setSizeDelta({std::round(t->width() * m_uvRect.width), std::round(t->height() * m_uvRect.height)});
    setAllDirty();
}

} // namespace engine::ui

using engine::ui::Image;
using engine::ui::RawImage;

// Values pass through the setters, so a loaded fillAmount is clamped too. fillMethod stands before
// fillOrigin: setFillMethod zeroes the origin, so an origin applied earlier would be lost. The
// override sprite is not among the fields.
VESK_SERIALIZED_COMPONENT(engine::ui::Image, "Engine.UI.Image", engine::ui::Graphic) {
    fields.add("sprite", &Image::sprite, &Image::setSprite)
        .enumeration("type", &Image::type, &Image::setType,
                     {{"Simple", Image::Type::Simple},
                      {"Sliced", Image::Type::Sliced},
                      {"Tiled", Image::Type::Tiled},
                      {"Filled", Image::Type::Filled}})
        .enumeration("fillMethod", &Image::fillMethod, &Image::setFillMethod,
                     {{"Horizontal", Image::FillMethod::Horizontal},
                      {"Vertical", Image::FillMethod::Vertical},
                      {"Radial90", Image::FillMethod::Radial90},
                      {"Radial180", Image::FillMethod::Radial180},
                      {"Radial360", Image::FillMethod::Radial360}})
        .add("fillAmount", &Image::fillAmount, &Image::setFillAmount)
        .add("fillOrigin", &Image::fillOrigin, &Image::setFillOrigin)
        .add("fillClockwise", &Image::fillClockwise, &Image::setFillClockwise)
        .add("fillCenter", &Image::fillCenter, &Image::setFillCenter)
        .add("preserveAspect", &Image::preserveAspect, &Image::setPreserveAspect)
        .add("alphaHitTestMinimumThreshold", &Image::alphaHitTestMinimumThreshold,
             &Image::setAlphaHitTestMinimumThreshold);
}

VESK_SERIALIZED_COMPONENT(engine::ui::RawImage, "Engine.UI.RawImage", engine::ui::Graphic) {
    fields.add("texture", &RawImage::texture, &RawImage::setTexture)
        .add("uvRect", &RawImage::uvRect, &RawImage::setUvRect);
}

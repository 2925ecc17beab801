#pragma once
// Image: draws a sprite (the override sprite when one is set). With an alpha
// hit-test threshold above 0 it takes raycasts only where the sprite's pixel
// alpha reaches the threshold (simple placement: the sprite stretched over
// the rectangle, or fitted inside it with preserveAspect).
//
// Its mesh (engine/ui/mesh/ImageMesh.h), with the sprite's uv rectangle in
// its texture (0..1 without a sprite or texture) and the graphic's colour:
// Simple, and Tiled (drawn as simple: no tiling), over the drawing
// rectangle (the rectangle, or the sprite fitted inside it with
// preserveAspect); Sliced over the rectangle with the sprite's borders in
// local units (pixels / pixelsPerUnit), as simple when the sprite has no
// border; Filled over the drawing rectangle by fill method, amount, origin
// and direction.
#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/mesh/ImageMesh.h"

#include <memory>

namespace engine::ui {

class Image : public Graphic, public RaycastFilter, public LayoutSizeSource {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    using FillMethod = ImageFillMethod;

    Image() = default;
    Image(const Image&) = default;

    std::shared_ptr<Sprite> sprite() const { return live(m_sprite); }
    void setSprite(std::shared_ptr<Sprite> s);
    std::shared_ptr<Sprite> overrideSprite() const;
    void setOverrideSprite(std::shared_ptr<Sprite> s);
    // The sprite drawn: the override sprite, else the sprite.
    std::shared_ptr<Sprite> activeSprite() const;

    Type type() const { return m_type; }
    void setType(Type t);
    FillMethod fillMethod() const { return m_fillMethod; }
    void setFillMethod(FillMethod m);
    // Clamped to 0..1; NaN reads as 0.
    float fillAmount() const { return m_fillAmount; }
    void setFillAmount(float v);
    int fillOrigin() const { return m_fillOrigin; }
    void setFillOrigin(int v);
    bool fillClockwise() const { return m_fillClockwise; }
    void setFillClockwise(bool v);
    bool fillCenter() const { return m_fillCenter; }
    void setFillCenter(bool v);
    bool preserveAspect() const { return m_preserveAspect; }
    void setPreserveAspect(bool v);
    float alphaHitTestMinimumThreshold() const { return m_alphaThreshold; }
    void setAlphaHitTestMinimumThreshold(float v) { m_alphaThreshold = v; }

    // Sprite pixels per canvas unit.
    float pixelsPerUnit() const;
    std::shared_ptr<Texture> mainTexture() const override;
    // The sprite's pixel size over pixelsPerUnit.
    void setNativeSize() override;
    // Sizes offered to a layout: the native size as preferred (0 without a
    // sprite), no minimum, no flexible size, priority 0.
    void calculateLayoutInputHorizontal() override {}
    void calculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override { return nativeSize().x; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return nativeSize().y; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    glm::vec2 nativeSize() const;
    bool isRaycastLocationValid(const glm::vec2& screenPoint, const Camera* eventCamera) const override;
    void onPopulateMesh(MeshBuilder& mesh) override;
    // Where the sprite is drawn: the rectangle, or the sprite fitted inside it with preserveAspect.
    Rect drawingRect() const;

private:
    template <typename P>
    static P live(const P& p) {
        return p && !p->isDestroyed() ? p : nullptr;
    }

    std::shared_ptr<Sprite> m_sprite;
    std::shared_ptr<Sprite> m_override;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1.0f;
    int m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_fillCenter = true;
    bool m_preserveAspect = false;
    float m_alphaThreshold = 0.0f;
};

class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture() const { return m_texture && !m_texture->isDestroyed() ? m_texture : nullptr; }
    void setTexture(std::shared_ptr<Texture> t);
    // Normalised part of the texture shown.
    Rect uvRect() const { return m_uvRect; }
    void setUvRect(const Rect& r);
    std::shared_ptr<Texture> mainTexture() const override { return texture(); }
    // The texture's pixel size times the uv rectangle's size.
    void setNativeSize() override;
    // One quad over the rectangle with the uv rectangle's corners.
    void onPopulateMesh(MeshBuilder& mesh) override;

private:
    std::shared_ptr<Texture> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

} // namespace engine::ui

#pragma once
// Sprite: a rectangle of a texture (in pixels) with a pivot and a pixel
// density, as UI images show it.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"
#include "engine/render/Rect.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>

namespace engine {

class Sprite : public Object {
public:
    // pivot is normalised within the rectangle; pixelsPerUnit > 0.
    Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const glm::vec2& pivot = {0.5f, 0.5f},
           float pixelsPerUnit = 100.0f, const glm::vec4& border = glm::vec4(0.0f));
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, const Rect& rect,
                                          const glm::vec2& pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f);
    // A sprite over the whole texture, named after it.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture2D> texture);

    const std::shared_ptr<Texture2D>& texture() const { return m_texture; }
    const Rect& rect() const { return m_rect; }
    const Rect& textureRect() const { return m_rect; }
    glm::vec2 pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_pixelsPerUnit; }
    // left, bottom, right, top in pixels (nine-slice borders)
    glm::vec4 border() const { return m_border; }

private:
    std::shared_ptr<Texture2D> m_texture;
    Rect m_rect;
    glm::vec2 m_pivot;
    float m_pixelsPerUnit;
    glm::vec4 m_border;
};

} // namespace engine

VESK_ASSET_KIND(engine::Sprite, "Sprite")

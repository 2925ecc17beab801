#include "engine/render/Sprite.h"

namespace engine {

Sprite::Sprite(std::shared_ptr<Texture2D> texture, const Rect& rect, const glm::vec2& pivot, float pixelsPerUnit,
               const glm::vec4& border)
    : Object("Sprite"), m_texture(std::move(texture)), m_rect(rect), m_pivot(pivot),
      m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f), m_border(border) {}

std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, const Rect& rect, const glm::vec2& pivot,
                                       float pixelsPerUnit) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    Rect r(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    auto s = create(texture, r);
    s->setName(texture->name());
    return s;
}

} // namespace engine

#include "engine/bundle/Assets.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

glm::u8vec4 Texture2D::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) throw std::out_of_range("pixel outside the texture");
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 4;
    return {m_pixels[i], m_pixels[i + 1], m_pixels[i + 2], m_pixels[i + 3]};
}

namespace {
template <typename V>
auto findByName(V& list, std::string_view name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
}
} // namespace

bool Material::hasProperty(std::string_view name) const {
    return findByName(m_floats, name) != m_floats.end() || findByName(m_colors, name) != m_colors.end() ||
           std::any_of(m_textures.begin(), m_textures.end(), [&](const TextureSlot& s) { return s.property == name; });
}

float Material::getFloat(std::string_view name) const {
    auto it = findByName(m_floats, name);
    return it == m_floats.end() ? 0.0f : it->second;
}

void Material::setFloat(std::string_view name, float value) {
    auto it = findByName(m_floats, name);
    if (it == m_floats.end()) m_floats.emplace_back(std::string(name), value);
    else it->second = value;
}

glm::vec4 Material::getColor(std::string_view name) const {
    auto it = findByName(m_colors, name);
    return it == m_colors.end() ? glm::vec4(0.0f) : it->second;
}

void Material::setColor(std::string_view name, glm::vec4 value) {
    auto it = findByName(m_colors, name);
    if (it == m_colors.end()) m_colors.emplace_back(std::string(name), value);
    else it->second = value;
}

std::shared_ptr<Texture2D> Material::getTexture(std::string_view name) const {
    for (const auto& s : m_textures)
        if (s.property == name) return s.texture;
    return nullptr;
}

std::string Material::getTextureName(std::string_view name) const {
    for (const auto& s : m_textures)
        if (s.property == name) return s.textureName;
    return {};
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture2D> texture, std::string textureName) {
    if (textureName.empty() && texture) textureName = texture->name();
    for (auto& s : m_textures)
        if (s.property == name) {
            s.texture = std::move(texture);
            s.textureName = std::move(textureName);
            return;
        }
    m_textures.push_back({std::string(name), std::move(textureName), std::move(texture)});
}

std::vector<std::string> Material::textureNames() const {
    std::vector<std::string> out;
    for (const auto& s : m_textures) out.push_back(s.property);
    return out;
}

} // namespace engine

#pragma once
// Shader property values by name, each kind in the order its properties
// were first set: the storage of materials and material property blocks.
// Property ids (Shader::propertyToID) name the same properties.
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct ShaderPropertyValues {
    struct TextureSlot {
        std::string textureName;
        std::shared_ptr<Texture> texture;
        glm::vec2 offset{0.0f};
        glm::vec2 scale{1.0f};
    };
    std::vector<std::pair<std::string, float>> floats;
    std::vector<std::pair<std::string, int>> ints;
    std::vector<std::pair<std::string, glm::vec4>> vectors;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<std::pair<std::string, TextureSlot>> textures;

    template <typename V>
    static auto find(V& list, const std::string& name) {
        return std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.first == name; });
    }
    template <typename V, typename T>
    static void put(V& list, const std::string& name, T value) {
        auto it = find(list, name);
        if (it == list.end()) list.emplace_back(name, std::move(value));
        else it->second = std::move(value);
    }
    template <typename V, typename T>
    static T get(const V& list, const std::string& name, T fallback) {
        auto it = find(list, name);
        return it == list.end() ? fallback : it->second;
    }
    // The slot of a texture property, made (without a texture) when absent.
    TextureSlot& slot(const std::string& name) {
        auto it = find(textures, name);
        if (it != textures.end()) return it->second;
        textures.emplace_back(name, TextureSlot{});
        return textures.back().second;
    }
    const TextureSlot* findSlot(const std::string& name) const {
        auto it = find(textures, name);
        return it == textures.end() ? nullptr : &it->second;
    }
    bool has(const std::string& name) const {
        return find(floats, name) != floats.end() || find(ints, name) != ints.end() ||
               find(vectors, name) != vectors.end() || find(colors, name) != colors.end() ||
               find(textures, name) != textures.end();
    }
    bool empty() const {
        return floats.empty() && ints.empty() && vectors.empty() && colors.empty() && textures.empty();
    }
    void clear() { *this = ShaderPropertyValues{}; }
};

} // namespace engine

#pragma once
// One vertex of a UI mesh: position, normal, tangent, an 8-bit colour and
// four texture-coordinate sets. A new vertex faces the viewer (normal
// (0, 0, -1), tangent (1, 0, 0, -1)), is opaque white and has zero uvs;
// UiVertex::zero() has every attribute zero.
#include "engine/render/Color.h"

#include <glm/glm.hpp>

namespace engine::ui {

struct UiVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 0.0f, -1.0f};
    glm::vec4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
    Color32 color{255, 255, 255, 255};
    glm::vec4 uv0{0.0f};
    glm::vec4 uv1{0.0f};
    glm::vec4 uv2{0.0f};
    glm::vec4 uv3{0.0f};

    static UiVertex zero() {
        UiVertex v;
        v.normal = glm::vec3(0.0f);
        v.tangent = glm::vec4(0.0f);
        v.color = Color32{};
        return v;
    }
    static UiVertex at(const glm::vec3& position, Color32 color, const glm::vec2& uv) {
        UiVertex v;
        v.position = position;
        v.color = color;
        v.uv0 = glm::vec4(uv, 0.0f, 0.0f);
        return v;
    }

    friend bool operator==(const UiVertex&, const UiVertex&) = default;
};

// Bits of the extra vertex channels a canvas hands its shaders (position,
// colour and uv0 always go).
namespace VertexChannel {
constexpr int None = 0;
constexpr int TexCoord1 = 1;
constexpr int TexCoord2 = 2;
constexpr int TexCoord3 = 4;
constexpr int Normal = 8;
constexpr int Tangent = 16;
} // namespace VertexChannel

} // namespace engine::ui

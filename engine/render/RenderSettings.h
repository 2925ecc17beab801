#pragma once
// Scene-wide render settings: the sky material. The setting holds the
// material; a destroyed material reads as no sky.
#include "engine/render/Material.h"

#include <memory>

namespace engine {

class RenderSettings {
public:
    // The sky material, or null when none is set (or it was destroyed).
    static std::shared_ptr<Material> skybox();
    static void setSkybox(std::shared_ptr<Material> material);
    // No sky (tests, shutdown).
    static void reset();
};

} // namespace engine

#include "engine/render/RenderSettings.h"

namespace engine {

namespace {
std::shared_ptr<Material>& sky() {
    static std::shared_ptr<Material> m;
    return m;
}
} // namespace

std::shared_ptr<Material> RenderSettings::skybox() {
    auto& m = sky();
    if (m && m->isDestroyed()) m.reset();
    return m;
}

void RenderSettings::setSkybox(std::shared_ptr<Material> material) { sky() = std::move(material); }

void RenderSettings::reset() { sky().reset(); }

} // namespace engine

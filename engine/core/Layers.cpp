/*
 * Keeps the names of the 32 layers in one table shared by the whole process, created on first use
 * with two names set and the rest empty. Lookups scan or index it; setName and reset change it in
 * place.
 */
#include "engine/core/Layers.h"

#include <array>
#include <stdexcept>

namespace engine {

namespace {
std::array<std::string, Layers::count> startNames() {
    std::array<std::string, Layers::count> n;
    n[0] = "Default";
    n[5] = "UI";
    return n;
}
std::array<std::string, Layers::count>& names() {
    static std::array<std::string, Layers::count> n = startNames();
    return n;
}
} // namespace

int Layers::nameToLayer(const std::string& name) {
    // Unnamed layers hold "", so without this check an empty name would match the first of them,
    // layer 1 at the start.
    if (name.empty()) return -1;
    const auto& n = names();
    for (int i = 0; i < count; ++i)
        if (n[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= count) return {};
    return names()[static_cast<std::size_t>(layer)];
}

void Layers::setName(int layer, const std::string& name) {
    if (layer < 0 || layer >= count)
        throw std::out_of_range("Layers::setName: layer " + std::to_string(layer) + " is outside 0..31");
    names()[static_cast<std::size_t>(layer)] = name;
}

void Layers::reset() { names() = startNames(); }

} // namespace engine

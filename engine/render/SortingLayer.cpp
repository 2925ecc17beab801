#include "engine/render/SortingLayer.h"

#include <vector>

namespace engine::ui {

namespace {
std::vector<std::string>& layers() {
    static std::vector<std::string> l{"Default"};
    return l;
}
} // namespace

int SortingLayer::add(const std::string& name) {
    auto& l = layers();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    l.push_back(name);
    return static_cast<int>(l.size() - 1);
}

int SortingLayer::nameToID(const std::string& name) {
    auto& l = layers();
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == name) return static_cast<int>(i);
    return 0;
}

std::string SortingLayer::idToName(int id) {
    return isValid(id) ? layers()[static_cast<std::size_t>(id)] : std::string();
}

int SortingLayer::layerValueFromID(int id) { return isValid(id) ? id : 0; }

bool SortingLayer::isValid(int id) { return id >= 0 && id < static_cast<int>(layers().size()); }

void SortingLayer::reset() { layers().assign(1, "Default"); }

} // namespace engine::ui

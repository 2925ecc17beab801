#include "engine/bundle/Assets.h"

namespace engine {

std::string assetKindOf(const Object& asset) {
    if (auto* a = dynamic_cast<const Asset*>(&asset)) return a->kind();
    if (dynamic_cast<const Texture2D*>(&asset)) return AssetKind::Texture;
    if (dynamic_cast<const Sprite*>(&asset)) return AssetKind::Sprite;
    if (dynamic_cast<const Material*>(&asset)) return AssetKind::Material;
    if (dynamic_cast<const ObjectTemplate*>(&asset)) return AssetKind::ObjectTemplate;
    return {};
}

} // namespace engine

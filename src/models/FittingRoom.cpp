#include "models/FittingRoom.h"

#include "resources/AssetManager.h"

namespace Client::Library {

void FittingRoom::DeInit() {
    m_roomIndex = 0;
    AssetManager::Instance()->UnloadAssets(ROOT_GROUP);
}

} // namespace Client::Library

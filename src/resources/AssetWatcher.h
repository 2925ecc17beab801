#pragma once
// An empty data-asset singleton of the resource layer.
#include "core/Singleton.h"

namespace Client::Library {

class AssetWatcher : public SingletonScriptable<AssetWatcher> {
public:
    void onDestroy() override {}
};

} // namespace Client::Library

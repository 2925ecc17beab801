#pragma once
// A loaded bundle with the modules that hold it, a keep-forever flag and the
// time of the last hold. Offered to scripts; the bundle manager keeps its own
// records.
#include "engine/bundle/AssetBundle.h"

#include <memory>
#include <string>
#include <vector>

namespace Client::Library {

class CachedBundleInfo {
public:
    using BundlePtr = std::shared_ptr<engine::AssetBundle>;

    const BundlePtr& CachedBundle() const { return bundle; }
    void SetCachedBundle(BundlePtr _bundle) { bundle = std::move(_bundle); }
    bool IsPermanet() const { return KeepPermanet; }
    // Once true, stays true.
    void SetIsPermanet(bool _value) {
        if (!KeepPermanet) KeepPermanet = _value;
    }
    float TimeStamp() const { return timeStamp; }
    void addModule(const std::string& moduleName);
    void removeModule(const std::string& moduleName);
    bool belongModule(const std::string& moduleName) const;
    bool canClear() const { return moduleNames.empty() && !KeepPermanet; }
    // The names joined by ",", in the order they were added.
    std::string modules() const;

private:
    BundlePtr bundle;
    std::vector<std::string> moduleNames; // a set in insertion order
    bool KeepPermanet = false;
    float timeStamp = 0;
};

} // namespace Client::Library

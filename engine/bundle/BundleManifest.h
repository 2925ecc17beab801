#pragma once
// The manifest asset: every bundle of a build with its direct dependencies.
// Stored as JSON text: {"bundles":[{"name":"a.asset","dependencies":["b.asset"]}]}.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class BundleManifest : public Object {
public:
    struct Record {
        std::string name;
        std::vector<std::string> dependencies;
    };
    BundleManifest(std::string name, std::vector<Record> bundles);

    // Throws std::runtime_error on malformed text.
    static std::shared_ptr<BundleManifest> parse(std::string name, const std::string& json);
    static std::string toJson(const std::vector<Record>& bundles);

    std::vector<std::string> allBundles() const;
    bool contains(const std::string& bundle) const;
    std::vector<std::string> directDependencies(const std::string& bundle) const;
    // Direct and indirect dependencies, depth first in listed order: each
    // direct dependency, then its own dependencies, each name once; the
    // bundle itself never appears (cycles are cut). Empty for an unknown bundle.
    std::vector<std::string> allDependencies(const std::string& bundle) const;

private:
    const Record* find(const std::string& bundle) const;
    std::vector<Record> m_bundles;
    std::unordered_map<std::string, std::size_t> m_index; // name -> position in m_bundles
};

} // namespace engine

VESK_ASSET_KIND(engine::BundleManifest, "BundleManifest")

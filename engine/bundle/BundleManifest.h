#pragma once
// The manifest asset: every bundle of a build with its direct dependencies.
// Stored as JSON text: {"bundles":[{"name":"a.asset","dependencies":["b.asset"]}]}.
#include "engine/core/Object.h"
#include "engine/core/SerializedTraits.h"

#include <cstdint>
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
    // Linear in the bundles it reaches; main thread only (it keeps walk marks).
    std::vector<std::string> allDependencies(const std::string& bundle) const;

private:
    const Record* find(const std::string& bundle) const;
    std::vector<Record> m_bundles;
    static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
    std::unordered_map<std::string, std::size_t> m_index; // name -> position in m_bundles (first record)
    std::vector<std::vector<std::size_t>> m_dependencyAt; // per record: its dependencies' positions, or kUnknown
    // Walk marks (queries run on the main thread only): a record is seen in
    // the current walk when its mark equals m_walk.
    mutable std::vector<std::uint32_t> m_visited;
    mutable std::uint32_t m_walk = 0;
};

} // namespace engine

VESK_ASSET_KIND(engine::BundleManifest, "BundleManifest")

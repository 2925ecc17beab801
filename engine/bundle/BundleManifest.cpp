#include "engine/bundle/BundleManifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace engine {

BundleManifest::BundleManifest(std::string name, std::vector<Record> bundles)
    : Object(std::move(name)), m_bundles(std::move(bundles)) {
    m_index.reserve(m_bundles.size());
    // A name listed twice answers with its first record.
    for (std::size_t i = 0; i < m_bundles.size(); ++i) m_index.try_emplace(m_bundles[i].name, i);
    // Each dependency resolved once to the position of its record.
    m_dependencyAt.resize(m_bundles.size());
    for (std::size_t i = 0; i < m_bundles.size(); ++i)
        for (const auto& d : m_bundles[i].dependencies) {
            auto it = m_index.find(d);
            m_dependencyAt[i].push_back(it == m_index.end() ? kUnknown : it->second);
        }
    m_visited.assign(m_bundles.size(), 0);
}

std::shared_ptr<BundleManifest> BundleManifest::parse(std::string name, const std::string& json) {
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw std::runtime_error("malformed bundle manifest");
    std::vector<Record> records;
    for (const auto& b : doc["bundles"]) {
        if (!b.is_object() || !b.contains("name") || !b["name"].is_string())
            throw std::runtime_error("malformed bundle manifest entry");
        Record r;
        r.name = b["name"].get<std::string>();
        if (b.contains("dependencies")) {
            if (!b["dependencies"].is_array()) throw std::runtime_error("malformed bundle manifest dependencies");
            for (const auto& d : b["dependencies"]) {
                if (!d.is_string()) throw std::runtime_error("malformed bundle manifest dependency");
                r.dependencies.push_back(d.get<std::string>());
            }
        }
        records.push_back(std::move(r));
    }
    return std::make_shared<BundleManifest>(std::move(name), std::move(records));
}

std::string BundleManifest::toJson(const std::vector<Record>& bundles) {
    nlohmann::ordered_json doc;
    doc["bundles"] = nlohmann::ordered_json::array();
    for (const auto& r : bundles) {
        nlohmann::ordered_json b;
        b["name"] = r.name;
        b["dependencies"] = r.dependencies;
        doc["bundles"].push_back(std::move(b));
    }
    return doc.dump(1);
}

const BundleManifest::Record* BundleManifest::find(const std::string& bundle) const {
    auto it = m_index.find(bundle);
    return it == m_index.end() ? nullptr : &m_bundles[it->second];
}

std::vector<std::string> BundleManifest::allBundles() const {
    std::vector<std::string> out;
    for (const auto& r : m_bundles) out.push_back(r.name);
    return out;
}

bool BundleManifest::contains(const std::string& bundle) const { return find(bundle) != nullptr; }

std::vector<std::string> BundleManifest::directDependencies(const std::string& bundle) const {
    const Record* r = find(bundle);
    return r ? r->dependencies : std::vector<std::string>{};
}

std::vector<std::string> BundleManifest::allDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    auto start = m_index.find(bundle);
    if (start == m_index.end()) return out;
    // A fresh mark for this walk: records marked with it were seen.
    if (++m_walk == 0) {
        std::fill(m_visited.begin(), m_visited.end(), 0);
        m_walk = 1;
    }
    // Names no record carries are seen by name (views into the records).
    std::unordered_set<std::string_view> unknownSeen;
    m_visited[start->second] = m_walk;
    // Depth first with an explicit stack of (record, next dependency), so a
    // long chain needs no deep native stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{start->second, 0}};
    while (!stack.empty()) {
        auto& [at, next] = stack.back();
        const auto& deps = m_bundles[at].dependencies;
        if (next == deps.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = next++;
        const std::size_t d = m_dependencyAt[at][i];
        if (d == kUnknown) {
            if (unknownSeen.insert(deps[i]).second) out.push_back(deps[i]);
            continue;
        }
        if (m_visited[d] == m_walk) continue;
        m_visited[d] = m_walk;
        out.push_back(m_bundles[d].name);
        stack.emplace_back(d, 0);
    }
    return out;
}

} // namespace engine

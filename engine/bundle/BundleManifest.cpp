#include "engine/bundle/BundleManifest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace engine {

BundleManifest::BundleManifest(std::string name, std::vector<Record> bundles)
    : Object(std::move(name)), m_bundles(std::move(bundles)) {}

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
    for (const auto& r : m_bundles)
        if (r.name == bundle) return &r;
    return nullptr;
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
    std::vector<std::string> seen{bundle};
    std::function<void(const std::string&)> walk = [&](const std::string& name) {
        const Record* r = find(name);
        if (!r) return;
        for (const auto& d : r->dependencies) {
            if (std::find(seen.begin(), seen.end(), d) != seen.end()) continue;
            seen.push_back(d);
            out.push_back(d);
            walk(d);
        }
    };
    walk(bundle);
    return out;
}

} // namespace engine

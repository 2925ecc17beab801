#include "engine/bundle/BundlePacker.h"

#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/core/FileUtil.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <utility>

namespace engine::pack {

namespace fs = std::filesystem;

namespace {
std::string stemOf(const std::string& path) {
    fs::path p(path);
    return p.stem().string();
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        out.push_back(w);
    }
    return out;
}
} // namespace

PackPlan planFolder(const std::string& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) throw BundleError("not a folder: " + root);
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) throw BundleError("cannot list " + root + ": " + ec.message());
    std::sort(files.begin(), files.end());
    PackPlan plan;
    for (const auto& f : files) {
        fs::path rel = fs::relative(f, root, ec);
        std::string folder = rel.parent_path().generic_string();
        if (folder.empty())
            throw BundleError("file " + rel.generic_string() +
                              " lies at the top of the folder and belongs to no bundle");
        std::string bundle = folder + ".asset";
        auto it = std::find_if(plan.bundles.begin(), plan.bundles.end(),
                               [&](const BundlePlan& b) { return b.name == bundle; });
        if (it == plan.bundles.end()) {
            plan.bundles.push_back({bundle, {}, {}});
            it = plan.bundles.end() - 1;
        }
        it->assets.push_back({stemOf(f.string()), AssetLoaders::kindForFile(f.string()), f.string()});
    }
    return plan;
}

PackPlan planList(const std::string& listFile) {
    std::ifstream in(listFile);
    if (!in) throw BundleError("cannot read list file " + listFile);
    fs::path base = fs::path(listFile).parent_path();
    PackPlan plan;
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        throw BundleError(listFile + ":" + std::to_string(lineNo) + ": " + why);
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto w = words(line);
        if (w.empty()) continue;
        if (w[0] == "bundle") {
            if (w.size() != 2) fail("bundle takes one name");
            plan.bundles.push_back({w[1], {}, {}});
        } else if (w[0] == "depends") {
            if (plan.bundles.empty()) fail("depends before any bundle");
            if (w.size() < 2) fail("depends takes bundle names");
            for (std::size_t i = 1; i < w.size(); ++i) plan.bundles.back().dependencies.push_back(w[i]);
        } else if (w[0] == "file") {
            if (plan.bundles.empty()) fail("file before any bundle");
            if (w.size() < 2) fail("file takes a path");
            std::string path = (base / w[1]).string();
            SourceAsset a{stemOf(w[1]), AssetLoaders::kindForFile(w[1]), path};
            for (std::size_t i = 2; i < w.size(); i += 2) {
                if (i + 1 >= w.size()) fail("'" + w[i] + "' takes a value");
                if (w[i] == "as") a.name = w[i + 1];
                else if (w[i] == "kind") a.kind = w[i + 1];
                else fail("unknown word '" + w[i] + "'");
            }
            plan.bundles.back().assets.push_back(std::move(a));
        } else {
            fail("unknown statement '" + w[0] + "'");
        }
    }
    return plan;
}

void validate(const PackPlan& plan) {
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < plan.bundles.size(); ++i) {
        const auto& b = plan.bundles[i];
        if (b.name.empty()) throw BundleError("a bundle has no name");
        if (!isSafeBundleName(b.name)) throw BundleError("bundle name " + b.name + " would leave the output folder");
        if (!index.emplace(b.name, i).second) throw BundleError("bundle " + b.name + " is listed twice");
    }
    for (const auto& b : plan.bundles)
        for (const auto& d : b.dependencies) {
            if (d == b.name) throw BundleError("bundle " + b.name + " depends on itself");
            if (!index.count(d)) throw BundleError("bundle " + b.name + " depends on unknown bundle " + d);
        }
    // Dependency cycles: a depth-first walk with an explicit stack; a bundle
    // met again while it is still on the stack closes a cycle.
    enum class Mark { New, OnStack, Done };
    std::vector<Mark> marks(plan.bundles.size(), Mark::New);
    for (std::size_t root = 0; root < plan.bundles.size(); ++root) {
        if (marks[root] != Mark::New) continue;
        std::vector<std::pair<std::size_t, std::size_t>> stack{{root, 0}};
        marks[root] = Mark::OnStack;
        while (!stack.empty()) {
            auto& [at, next] = stack.back();
            const auto& deps = plan.bundles[at].dependencies;
            if (next == deps.size()) {
                marks[at] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const std::size_t d = index.at(deps[next++]);
            if (marks[d] == Mark::OnStack) {
                std::string path;
                bool inCycle = false;
                for (const auto& frame : stack) {
                    inCycle = inCycle || frame.first == d;
                    if (inCycle) path += plan.bundles[frame.first].name + " -> ";
                }
                throw BundleError("dependency cycle: " + path + plan.bundles[d].name);
            }
            if (marks[d] == Mark::New) {
                marks[d] = Mark::OnStack;
                stack.emplace_back(d, 0);
            }
        }
    }
}

bool isSafeBundleName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    if (name.size() >= 2 && name[1] == ':') return false; // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (end - start == 2 && name.compare(start, 2, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

std::string buildBundle(const BundlePlan& bundle) {
    bundle_format::Writer w(bundle.name);
    for (const auto& a : bundle.assets) {
        auto data = readFile(a.path);
        if (!data) throw BundleError("cannot read " + a.path);
        w.add(a.name, a.kind, std::move(*data));
    }
    return w.finish();
}

std::string buildManifestBundle(const PackPlan& plan, const std::string& platform) {
    std::vector<BundleManifest::Record> records;
    for (const auto& b : plan.bundles) records.push_back({b.name, b.dependencies});
    bundle_format::Writer w(platform);
    w.add(ManifestAssetName, AssetKind<BundleManifest>::name, BundleManifest::toJson(records));
    return w.finish();
}

} // namespace engine::pack

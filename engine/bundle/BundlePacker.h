#pragma once
// Packing source files into bundles and the manifest bundle (the library
// behind tools/bundle-packer and the tests).
//
// A folder packs every file under it into the bundle named after the file's
// folder, relative to the root, with ".asset" appended
// (root/ui/icons/hero.png -> bundle "ui/icons.asset", asset "hero").
// A list file names bundles explicitly:
//
//   # comment
//   bundle sources/product/ui/icons.asset
//   depends sources/product/ui/common.asset
//   file icons/hero.png                        # asset "hero", kind by extension
//   file icons/hero.sprite as hero kind Sprite
//
// Paths are relative to the list file's folder. An asset's name is its file
// name without the last extension unless "as" gives one.
#include "engine/bundle/BundleFormat.h"

#include <string>
#include <vector>

namespace engine::pack {

struct SourceAsset {
    std::string name;
    std::string kind;
    std::string path;
};

struct BundlePlan {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<SourceAsset> assets;
};

struct PackPlan {
    std::vector<BundlePlan> bundles;
};

// Each throws BundleError with the reason (and line) on bad input.
PackPlan planFolder(const std::string& root);
PackPlan planList(const std::string& listFile);
// Refuses duplicate bundles, unknown dependencies, dependency cycles (a
// bundle depending on itself included) and names that would leave the output
// folder once used as paths.
void validate(const PackPlan& plan);
// False for an empty name, an absolute one, one with a backslash, a NUL or a
// drive letter, or one with a ".." component.
bool isSafeBundleName(const std::string& name);

// The bundle bytes of one planned bundle (reads its source files).
std::string buildBundle(const BundlePlan& bundle);
// The manifest bundle: bundle name `platform`, one manifest asset.
std::string buildManifestBundle(const PackPlan& plan, const std::string& platform);

// The fixed name of the manifest asset inside the manifest bundle.
inline constexpr const char* ManifestAssetName = "BundleManifest";

} // namespace engine::pack

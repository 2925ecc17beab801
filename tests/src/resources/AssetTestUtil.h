/*
 * Builds a small game on disk and runs an asset manager over it, so that a test can start loads
 * and inspect how they ended. The usual order is packGame(), boot(), then loadAssets(), or
 * startAssets() when the test wants to act while the load is still running. The map text, the
 * bundle layout and the written sources describe the same game and have to be changed together.
 * Results arrive through callbacks that fill a shared AssetRun while the test pumps.
 */
#pragma once
// Fixture of the asset-manager tests: a game's bundles packed by the packer
// (assets of every kind, an atlas bundle, a bundle with a dependency), the
// asset map in the configuration bundle, and recorders of asset loads.
#include "ResourceTestUtil.h"

#include "engine/bundle/BundleTestUtil.h"

#include "resources/AssetManager.h"

#include <memory>
#include <string>
#include <vector>

namespace res_test {

// bundleOf("ui/icons") gives sources/product/ui/icons.asset, the form used in the layout; the map
// text leaves the suffix out.
inline std::string bundleOf(const std::string& n) { return "sources/product/" + n + ".asset"; }

// The outcome of one asset load.
struct AssetRun {
    std::vector<std::string> names; // delivered assets' names ("<null>" for none), in order
    // Parallel to names: a null delivery is stored here too, so the indexes agree.
    std::vector<AssetPtr> assets;
    bool completed = false;
    bool failed = false;
    std::string error;
    bool done() const { return completed || failed; }
};

// Only a and b carry the atlas flag. Two lines have nothing behind them: ghost names a bundle that
// is packed without it, and lost names a bundle the layout does not define. Two lines end in CR
// LF, so both line ends pass through the loading path.
inline const char* kAssetMap = "hero,.png,0,sources/product/ui/icons\n"
                               "star,.png,0,sources/product/ui/icons\n"
                               "moon,.png,0,sources/product/ui/icons\n"
                               "frame,.png,0,sources/product/ui/common\n"
                               "HeroCard,.prefab,0,sources/product/ui/icons\n"
                               "a,.png,1,sources/product/ui/atlas\n"
                               "b,.png,1,sources/product/ui/atlas\n"
                               "click,.wav,0,sources/product/audio/sfx\n"
                               "glow,.mat,0,sources/product/mat/fx\n"
                               "Panel,.prefab,0,sources/product/ui/panels\n"
                               "hello,.txt,0,sources/product/misc/text\r\n"
                               "empty,.txt,0,sources/product/misc/text\r\n"
                               "ghost,.txt,0,sources/product/misc/text\n"
                               "broken,.txt,0,sources/product/misc/broken\n"
                               "lost,.txt,0,sources/product/misc/nothing\n";

// Each file belongs to the bundle line above it and must be written by gameSources() under the
// same relative path. Icons depends on common, which holds frame.
inline const char* kGameLayout =
    "bundle sources/product/config.asset\nfile config/asset_mapping.txt\n"
    "bundle sources/product/ui/common.asset\nfile common/frame.png\n"
    "bundle sources/product/ui/icons.asset\ndepends sources/product/ui/common.asset\n"
    "file icons/hero.png\nfile icons/hero.sprite\nfile icons/star.png\nfile icons/moon.png\n"
    "file icons/HeroCard.prefab\n"
    "bundle sources/product/ui/atlas.asset\n"
    "file atlas/a.png\nfile atlas/a.sprite\nfile atlas/b.png\nfile atlas/b.sprite\n"
    "bundle sources/product/audio/sfx.asset\nfile sfx/click.wav\n"
    "bundle sources/product/mat/fx.asset\nfile fx/noise.png\nfile fx/glow.mat\n"
    "bundle sources/product/ui/panels.asset\nfile panels/Panel.prefab\n"
    "bundle sources/product/misc/text.asset\nfile text/hello.txt\nfile text/empty.txt\n"
    "bundle sources/product/misc/broken.asset\nfile broken/broken.txt\n";

class AssetTest : public ResourceTest {
protected:
    AssetTest() {
        AssetManager::ResetSingletonForTests();
        am = AssetManager::Instance();
    }
    ~AssetTest() override {
        // The fixture's own reference goes first, then the singleton's. Both are dropped before
        // the base fixture is destroyed, since a derived destructor runs first.
        am.reset();
        AssetManager::ResetSingletonForTests();
    }

    // The sources of the game's bundles; the map text can be replaced.
    void gameSources(const std::string& map = kAssetMap) {
        source("config/asset_mapping.txt", map);
        bundle_test::makePng(m_dir.file("src/common/frame.png"), 2, 2);
        bundle_test::makePng(m_dir.file("src/icons/hero.png"), 4, 4);
        // The sprite covers 2 by 2 of the 4 by 4 texture, so the two differ in size although both
        // are called hero.
        source("icons/hero.sprite", R"({"texture": "hero", "rect": [0, 0, 2, 2]})");
        bundle_test::makePng(m_dir.file("src/icons/star.png"), 3, 3);
        bundle_test::makePng(m_dir.file("src/icons/moon.png"), 1, 1);
        bundle_test::makePng(m_dir.file("src/atlas/a.png"), 2, 2);
        source("atlas/a.sprite", R"({"texture": "a"})");
        bundle_test::makePng(m_dir.file("src/atlas/b.png"), 2, 2);
        source("atlas/b.sprite", R"({"texture": "b"})");
        bundle_test::makeWav(m_dir.file("src/sfx/click.wav"), 2, 22050, 2205);
        bundle_test::makePng(m_dir.file("src/fx/noise.png"), 2, 2);
        // The material names noise, which is packed beside it but has no line in the asset map.
        source("fx/glow.mat", R"({"shader": "Fx/Glow", "floats": {"_Power": 2.5}, "textures": {"_MainTex": "noise"}})");
        // Called while packing and not from the constructor, so an override in a derived fixture
        // takes effect.
        source("panels/Panel.prefab", panelTemplate());
        // A template showing a sprite of its own bundle.
        source("icons/HeroCard.prefab", R"({"version": 1, "root": {"name": "HeroCard",
            "transform": {"type": "Engine.UI.RectTransform"},
            "components": [{"type": "Engine.UI.Image", "fields": {"sprite": {"asset": "hero", "kind": "Sprite"}}}]}})");
        source("text/hello.txt", "hello world");
        source("text/empty.txt", "");
        source("broken/broken.txt", "this text will be damaged on disk");
    }
    // The stored form of a small panel template.
    virtual std::string panelTemplate() const { return R"({"version": 1, "root": {"name": "Panel"}})"; }

    void packGame(const std::string& args = "--mode none") {
        // This rewrites every source with the default map. A test with its own map calls
        // gameSources(map) and then pack() itself, as packGame() would overwrite it.
        gameSources();
        pack(kGameLayout, args);
    }
    // Manifest and asset map, as the boot loads them.
    void boot() {
        // A failed ASSERT returns from boot() only: the map is then not loaded, but the calling
        // test carries on.
        ASSERT_TRUE(loadManifest());
        ASSERT_TRUE(loadMap());
    }
    bool loadMap() {
        bool got = false, failed = false;
        std::string error;
        // Only a true value or an error ends the wait below; a false value leaves both flags
        // unset.
        am->LoadConfig().Subscribe([&](bool v) { got = v; }, nullptr,
                                   [&](const std::string& e) {
                                       failed = true;
                                       error = e;
                                   });
        EXPECT_TRUE(pump([&] { return got || failed; }));
        EXPECT_FALSE(failed) << error;
        return got;
    }

    // The handlers share ownership of the run, so it stays valid for late callbacks even if the
    // test has let go of it.
    std::shared_ptr<AssetRun> subscribe(const AssetObservable& obs) {
        auto run = std::make_shared<AssetRun>();
        obs.Subscribe(
            [run](const AssetPtr& a) {
                run->names.push_back(a ? a->name() : "<null>");
                run->assets.push_back(a);
            },
            [run] { run->completed = true; },
            [run](const std::string& e) {
                run->failed = true;
                run->error = e;
            });
        return run;
    }
    // Does not pump, so the run may still be unfinished on return. The id is passed out before
    // subscribing; canceled() needs it to build the expected message.
    std::shared_ptr<AssetRun> startAssets(const std::string& group, const AssetManager::Names& names,
                                          std::uint32_t* id = nullptr) {
        std::uint32_t got = 0;
        auto obs = am->LoadAssets(group, got, names);
        if (id) *id = got;
        return subscribe(obs);
    }
    std::shared_ptr<AssetRun> loadAssets(const std::string& group, const AssetManager::Names& names) {
        auto run = startAssets(group, names);
        // A failed load also counts as ended, and a timeout does not stop the test, so callers
        // still check completed.
        EXPECT_TRUE(pump([&] { return run->done(); })) << "the load never ended";
        return run;
    }
    // An empty list means either that the asset is not cached or that no group holds it.
    std::vector<std::string> assetHolders(const std::string& name) const {
        auto* c = am->FindCachedAsset(name);
        return c ? c->GroupNames() : std::vector<std::string>{};
    }
    // The full error text, compared as is: group "ui" with id 7 puts [group:ui_id:7] in it.
    static std::string canceled(const std::string& group, std::uint32_t id) {
        return "[CrashReport] <Log>Asset [group:" + group + "_id:" + std::to_string(id) + "] load task be canceled!";
    }

    std::shared_ptr<AssetManager> am;
};

} // namespace res_test

// The bundle manager over bundles made by the packer: manifest and loading in
// every storage mode, dependencies, one load per name, groups and the delayed
// unload, and deinitialisation.
#include "ResourceTestUtil.h"

#include "engine/core/Log.h"
#include "engine/runtime/Time.h"

using namespace res_test;
using engine::LogLevel;

namespace {

// Packs small text files with the external packer, loads the results through the bundle manager
// frame by frame and checks which groups hold each cached bundle. The usual order is to pack, set
// the option that matches the packing, load the manifest, load bundles for a group, release the
// group and let frames pass. Dependencies come from the manifest, so holding and releasing them
// depends on it being loaded. A bundle without holders goes onto a zero-reference list and is
// unloaded from there once its wait is over, unless it is taken back first.
const char* kLayout =
    "bundle sources/product/base.asset\nfile base/base.txt\n"
    "bundle sources/product/left.asset\ndepends sources/product/base.asset\nfile left/left.txt\n"
    "bundle sources/product/right.asset\ndepends sources/product/base.asset\nfile right/right.txt\n"
    "bundle sources/product/top.asset\ndepends sources/product/left.asset sources/product/right.asset\n"
    "file top/top.txt\n"
    "bundle sources/product/c1.asset\nfile c/c1.txt\n"
    "bundle sources/product/c2.asset\ndepends sources/product/c1.asset\nfile c/c2.txt\n"
    "bundle sources/product/c3.asset\ndepends sources/product/c2.asset\nfile c/c3.txt\n"
    "bundle sources/product/lone.asset\nfile lone/lone.txt\n";

// Turns a short name into the one used in the layout: top becomes sources/product/top.asset.
std::string b(const std::string& n) { return "sources/product/" + n + ".asset"; }

class BundleManagerTest : public ResourceTest {
protected:
    // Packs a diamond (top needs left and right, both need base), a chain (c3 needs c2, which
    // needs c1) and lone, which needs nothing. Each text contains its own path, such as "text of
    // top/top", so a check can tell which asset was really read. It has to run before
    // loadManifest, which reads what was packed.
    void layout(const std::string& args = "--mode none") {
        for (const char* n : {"base/base", "left/left", "right/right", "top/top", "c/c1", "c/c2", "c/c3", "lone/lone"})
            source(std::string(n) + ".txt", std::string("text of ") + n);
        pack(kLayout, args);
    }
    std::string textOf(const AssetBundlePtr& bundle, const std::string& asset) {
        auto t = bundle->loadAsset<engine::TextAsset>(asset);
        return t ? t->text() : "<none>";
    }
};

struct ModeCase {
    const char* name;
    const char* args;
    bool hasOption;
    bool encode;
    bool obfuscate;
};

class StorageModeTest : public BundleManagerTest, public ::testing::WithParamInterface<ModeCase> {};

// Runs once for each row of the mode table below. The suffix handed to the packer is repeated in
// the option so that both sides agree.
TEST_P(StorageModeTest, ManifestThenBundlesWithDependencies) {
    const ModeCase& m = GetParam();
    layout(std::string(m.args) + " --suffix _s1");
    if (m.hasOption)
        AssetBundleManager::SetObfuscateOption(
            ObfuscatedAssetBundleFile::ConvertObfuscateOption(m.encode, "_s1", true, m.obfuscate, ""));
    EXPECT_FALSE(mgr->IsInitialized());
    ASSERT_TRUE(loadManifest());
    EXPECT_TRUE(mgr->IsInitialized());
    ASSERT_TRUE(mgr->Manifest());
    EXPECT_EQ(holders("Android"), std::vector<std::string>{}) << "the manifest group is released at once";

    // Only top is asked for. The group ends up holding left, right and base as well, though they
    // are not delivered, and lone is not touched.
    auto run = load("g", std::vector<std::string>{b("top")});
    ASSERT_TRUE(run->completed) << run->error;
    EXPECT_EQ(run->values, std::vector<std::string>{b("top")}) << "dependencies deliver nothing";
    EXPECT_EQ(textOf(run->bundles[0], "top"), "text of top/top");
    for (const char* n : {"top", "left", "right", "base"}) EXPECT_EQ(holders(b(n)), std::vector<std::string>{"g"}) << n;
    EXPECT_EQ(holders(b("lone")), std::vector<std::string>{});
    // The empty group name fetches base from the cache without adding a holder.
    auto base = mgr->GetCachedBundle(b("base"), "");
    ASSERT_TRUE(base);
    EXPECT_EQ(textOf(base, "base"), "text of base/base");
}

// The lambda uses the name field as the test suffix, so it has to be unique and made of characters
// that GoogleTest accepts in test names.
INSTANTIATE_TEST_SUITE_P(Modes, StorageModeTest,
                         ::testing::Values(ModeCase{"NoOption", "--mode none", false, false, false},
                                           ModeCase{"None", "--mode none", true, false, false},
                                           ModeCase{"Encode", "--mode encode", true, true, false},
                                           ModeCase{"Obfuscate", "--mode obfuscate --key k3y", true, false, true},
                                           ModeCase{"ObfuscateWins", "--mode obfuscate", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Dependencies are listed depth first and without repeats: for top, left comes first, then its
// base, then right, whose base is already there.
TEST_F(BundleManagerTest, ChainsAndDiamondsComeFromTheManifest) {
    layout();
    ASSERT_TRUE(loadManifest());
    EXPECT_EQ(mgr->GetDependencies(b("c3")), (std::vector<std::string>{b("c2"), b("c1")}));
    EXPECT_EQ(mgr->GetDependencies(b("top")), (std::vector<std::string>{b("left"), b("base"), b("right")}));
    // The names are walked in order and new dependencies appended: c2 gives c1, top gives left,
    // base and right, and c3 adds c2. A requested name is thus still listed if another one needs
    // it. When nothing is needed, as for base, the result has no value instead of being an empty
    // list.
    auto combined = mgr->GetDependencies(std::vector<std::string>{b("c2"), b("top"), b("c3")}, "g");
    ASSERT_TRUE(combined);
    EXPECT_EQ(*combined, (std::vector<std::string>{b("c1"), b("left"), b("base"), b("right"), b("c2")}));
    EXPECT_FALSE(mgr->GetDependencies(std::vector<std::string>{b("base")}, "g").has_value());

    // Here c1 is both requested and a dependency of c3. It is delivered once for the request,
    // while c2, needed but not asked for, is loaded and held without being delivered. The values
    // are sorted because their order is not part of the check.
    auto run = load("chain", std::vector<std::string>{b("c1"), b("c3")});
    ASSERT_TRUE(run->completed) << run->error;
    auto got = run->values;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{b("c1"), b("c3")}))
        << "a requested dependency is delivered, once per request";
    for (const char* n : {"c1", "c2", "c3"}) EXPECT_EQ(holders(b(n)), std::vector<std::string>{"chain"});
}

TEST_F(BundleManagerTest, OneLoadPerNameUnderConcurrentRequests) {
    layout();
    ASSERT_TRUE(loadManifest());
    // The three requests start without a frame in between, so they overlap on top and its
    // dependencies. Each group must still become a holder, including those that join a load
    // already running.
    auto r1 = start("g1", std::vector<std::string>{b("top")});
    auto r2 = start("g2", std::vector<std::string>{b("left"), b("top")});
    auto r3 = start("g3", std::vector<std::string>{b("top"), b("top")});
    EXPECT_TRUE(mgr->IsLoading(b("top")));
    ASSERT_TRUE(pump([&] { return r1->done() && r2->done() && r3->done(); }));
    ASSERT_TRUE(r1->completed && r2->completed && r3->completed);
    EXPECT_EQ(r3->values, (std::vector<std::string>{b("top"), b("top")})) << "a name listed twice comes twice";
    EXPECT_EQ(r1->bundles[0], r3->bundles[0]) << "loaded once, shared";
    EXPECT_EQ(r1->bundles[0], r3->bundles[1]);
    EXPECT_EQ(holders(b("top")), (std::vector<std::string>{"g1", "g2", "g3"}));
    EXPECT_EQ(holders(b("base")), (std::vector<std::string>{"g1", "g2", "g3"}));

    // All cached: no file is read.
    std::filesystem::remove_all(streaming + "/sources");
    auto again = load("g4", std::vector<std::string>{b("top")});
    EXPECT_TRUE(again->completed);
    EXPECT_EQ(again->bundles[0], r1->bundles[0]);

    // An empty list is a valid request and completes with nothing. A missing list is an error, and
    // an empty group name gives the same error text.
    auto empty = load("g", std::vector<std::string>{});
    EXPECT_TRUE(empty->completed);
    EXPECT_TRUE(empty->values.empty());
    auto none = load("g", std::nullopt);
    EXPECT_EQ(none->error, "bundleNames is null");
    auto noGroup = load("", std::vector<std::string>{b("top")});
    EXPECT_EQ(noGroup->error, "bundleNames is null");

    int finished = 0;
    // Of the four requests that follow only this one can succeed, as top is cached. The others
    // have an empty group, no list and a name that does not exist, and must leave the counter
    // alone.
    mgr->LoadBundles(
        "g5", [&] { ++finished; }, std::vector<std::string>{b("top")});
    mgr->LoadBundles(
        "", [&] { ++finished; }, std::vector<std::string>{b("top")});
    mgr->LoadBundles(
        "g6", [&] { ++finished; }, std::nullopt);
    mgr->LoadBundles(
        "g7", [&] { ++finished; }, std::vector<std::string>{b("missing")});
    pump([&] { return finished >= 1 && !mgr->IsLoading(b("missing")); });
    // Twenty more frames without any time passing give a late or wrong callback the chance to show
    // up before the count is checked.
    for (int i = 0; i < 20; ++i) frame(0);
    EXPECT_EQ(finished, 1) << "the callback form calls back on success only";
}

TEST_F(BundleManagerTest, GroupsHoldAndReleasedBundlesUnloadAfterThirtySeconds) {
    layout();
    ASSERT_TRUE(loadManifest());
    auto r = load("a", std::vector<std::string>{b("left")});
    // Groups a and b share left and, through it, base. Releasing a alone must therefore leave both
    // loaded.
    load("b", std::vector<std::string>{b("left")});
    load("c", std::vector<std::string>{b("lone")});
    AssetBundlePtr left = r->bundles.at(0);
    auto text = left->loadAsset("left");
    // The reference turns false when its object is destroyed, which shows later that the asset
    // went together with its bundle.
    engine::Ref<engine::Object> asset(text);

    mgr->UnloadBundles("a");
    ASSERT_EQ(mgr->ZeroRefBundles().size(), 1u) << "only the manifest bundle waits; left is held by b";
    mgr->UnloadBundles("b");
    ASSERT_EQ(mgr->ZeroRefBundles().size(), 3u) << "left, base and the manifest bundle wait";
    engine::Time::setTimeScale(0); // unscaled time counts
    // No frame has run since the releases, so the wait starts here: 29 s now, 29.5 s after the
    // next half second and 30.1 s after the last step, just beyond the 30 s limit. The repeated
    // release at 29 s must not move that point.
    for (int i = 0; i < 29; ++i) frame(1.0);
    EXPECT_TRUE(left->isLoaded());
    mgr->UnloadBundles("b"); // a second release does not restart the wait
    frame(0.5);
    EXPECT_TRUE(left->isLoaded());
    frame(0.6);
    EXPECT_FALSE(left->isLoaded());
    EXPECT_FALSE(asset) << "unloaded with its assets";
    EXPECT_EQ(mgr->FindCachedBundle(b("left")), nullptr);
    EXPECT_EQ(mgr->FindCachedBundle("Android"), nullptr) << "the manifest entry leaves too";
    EXPECT_TRUE(mgr->FindCachedBundle(b("lone"))) << "held by c";
    engine::Time::setTimeScale(1);

    // Taken back within the wait, then released: a full fresh wait.
    load("d", std::vector<std::string>{b("right")});
    mgr->UnloadBundles("d");
    for (int i = 0; i < 20; ++i) frame(1.0);
    // Taken back 20 s into the wait, which removes right and base from the list and makes e their
    // holder. After the next release 25 s pass without an unload, though 45 s have gone by since
    // the first release; 25 + 6 = 31 s then ends the fresh wait.
    EXPECT_TRUE(mgr->GetCachedBundle(b("right"), "e"));
    EXPECT_EQ(holders(b("base")), std::vector<std::string>{"e"}) << "the group holds the dependencies too";
    mgr->UnloadBundles("e");
    for (int i = 0; i < 25; ++i) frame(1.0);
    EXPECT_TRUE(mgr->FindCachedBundle(b("right")));
    for (int i = 0; i < 6; ++i) frame(1.0);
    EXPECT_FALSE(mgr->FindCachedBundle(b("right")));

    // An empty group takes the bundle off the list without holding it.
    mgr->UnloadBundles("c");
    EXPECT_TRUE(mgr->GetCachedBundle(b("lone"), ""));
    EXPECT_EQ(holders(b("lone")), std::vector<std::string>{});
    EXPECT_TRUE(mgr->ZeroRefBundles().empty());
    EXPECT_EQ(mgr->GetCachedBundle(b("nope"), "x"), nullptr);

    // Releasing any group lists every unheld bundle; UnloadZeroRefBundles makes them due.
    mgr->UnloadBundles("never-used");
    EXPECT_EQ(mgr->ZeroRefBundles().size(), 1u);
    // The entries become due, but the unloading itself happens in the next frame. The zero-length
    // frame shows that no waiting time is left.
    mgr->UnloadZeroRefBundles();
    frame(0);
    EXPECT_FALSE(mgr->FindCachedBundle(b("lone")));
}

TEST_F(BundleManagerTest, HolderOperationsReportMissingBundles) {
    layout();
    ASSERT_TRUE(loadManifest());
    load("a", std::vector<std::string>{b("c2")});
    mgr->AddBundleGroup(b("missing"), "x");
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't find [" + b("missing") + "] in cacheBundles."), 1);
    // Adding a group to one bundle also adds it to the dependencies, so c1 gains x through c2.
    mgr->AddBundleGroup(b("c2"), "x");
    EXPECT_EQ(holders(b("c1")), (std::vector<std::string>{"a", "x"}));
    // The listed names are handled before their dependencies. The missing second name ends the
    // call, so c1 does not get y, neither as a dependency of c2 nor as the third name. With c2
    // alone, as for z, the dependency step is reached.
    mgr->AddBundlesGroup("y", std::vector<std::string>{b("c2"), b("missing"), b("c1")});
    EXPECT_EQ(holders(b("c2")), (std::vector<std::string>{"a", "x", "y"}));
    EXPECT_EQ(holders(b("c1")), (std::vector<std::string>{"a", "x"})) << "stops at the missing name";
    mgr->AddBundlesGroup("z", std::vector<std::string>{b("c2")});
    EXPECT_EQ(holders(b("c1")), (std::vector<std::string>{"a", "x", "z"}));

    // Listed with no wait although groups still hold it. The second add is refused because the
    // name is already there. Each pass then tries the unload, logs an error and keeps the entry,
    // until it is removed by hand.
    mgr->AddItemToZeroRefBundlesList(b("c2"), 0);
    EXPECT_FALSE(mgr->AddItemToZeroRefBundlesList(b("c2"), 5));
    frame(0);
    EXPECT_EQ(m_log->count(LogLevel::Error, "UnloadAssetBundle:" + b("c2") + " error."), 1);
    frame(0);
    EXPECT_EQ(m_log->count(LogLevel::Error, "UnloadAssetBundle:" + b("c2") + " error."), 2) << "tried again each pass";
    EXPECT_TRUE(mgr->RemoveItemFormZeroRefBundlesList(b("c2")));
    EXPECT_FALSE(mgr->RemoveItemFormZeroRefBundlesList(b("c2")));
    // A name that is not cached counts as unloaded, so the result is true rather than a failure.
    EXPECT_TRUE(mgr->UnloadAssetBundle(b("unknown")));
}

TEST_F(BundleManagerTest, EncodedBundlesWithNonAsciiNamesStartAfterAHeaderCountedInUtf16Units) {
    // "sources/product/" 16 units, "界面" 2, "/" 1, "图标" 2, "😀" 2 (a surrogate
    // pair), ".asset" 6: 29 units, so the data starts at 4 + 29 = 33 (the
    // name's UTF-8 form has 39 bytes).
    const std::string name = "sources/product/界面/图标😀.asset";
    source("u/icon.txt", "图标的文字");
    const std::string list = "bundle " + name + "\nfile u/icon.txt\n";
    pack(list, "--mode encode");
    const std::string plainOut = m_dir.file("plain");
    // The same list is packed a second time without encoding. That output supplies the exact bytes
    // expected after the header.
    pack(list, "--mode none", plainOut);
    auto option = ObfuscatedAssetBundleFile::ConvertObfuscateOption(true, "", true, false, "");
    AssetBundleManager::SetObfuscateOption(option);

    // The file on disk carries the name derived from the option, so the test has to build its path
    // the same way as the loader.
    const std::string encoded = readText(streaming + "/" + ObfuscatedAssetBundleFile::ObfuscateString(name, option));
    const std::string plain = readText(plainOut + "/" + name);
    ASSERT_EQ(encoded.size(), plain.size() + 33);
    EXPECT_EQ(encoded.substr(0, 4), std::string("\x1d\0\0\0", 4)) << "29 units, little-endian";
    // After the 4 length bytes the header holds one byte for each UTF-16 unit. Index 4 + 16 = 20
    // is the first unit after "sources/product/", and of its 0x754C only the low byte is kept.
    EXPECT_EQ(static_cast<unsigned char>(encoded[4 + 16]), 0x4Cu) << "the low byte of U+754C";
    EXPECT_EQ(encoded.substr(33), plain);

    ASSERT_TRUE(loadManifest());
    // The loader has to skip the same 33 bytes. Counting UTF-8 bytes instead would start it at 4 +
    // 39 = 43, inside the bundle data.
    auto run = load("g", std::vector<std::string>{name});
    ASSERT_TRUE(run->completed) << run->error;
    ASSERT_EQ(run->bundles.size(), 1u);
    EXPECT_EQ(textOf(run->bundles[0], "icon"), "图标的文字");
}

// The source file exists and is valid, so a refusal can only come from the names or the cycle in
// question.
TEST_F(BundleManagerTest, ThePackerRefusesNamesLeavingItsFolderAndDependencyCycles) {
    source("x/x.txt", "x");
    // Two levels deep on purpose: ../../escaped.asset seen from deep/out lands in the test's own
    // folder, where the check for a stray file looks.
    const std::string out = m_dir.file("deep/out");
    std::filesystem::create_directories(out);
    struct Case {
        const char* name;
        std::string list;
        std::string args;
        const char* said;
    };
    for (const Case& c :
         {Case{"parent folder", "bundle ../../escaped.asset\nfile x/x.txt\n", "", "escaped.asset"},
          Case{"platform name", "bundle ok.asset\nfile x/x.txt\n", " --platform ../../escaped.asset", "--platform"},
          Case{"cycle", "bundle ok.asset\ndepends b.asset\nfile x/x.txt\nbundle b.asset\ndepends ok.asset\n", "",
               "cycle"}}) {
        SCOPED_TRACE(c.name);
        writeText(m_dir.file("src/list.txt"), c.list);
        std::string cmd = std::string(VESK_BUNDLE_PACKER) + " --list " + quote(m_dir.file("src/list.txt")) + " --out " +
                          quote(out) + c.args + " > " + quote(m_dir.file("pack.log")) + " 2>&1";
        // The packer must fail and also name the cause, so its output is caught in a log and
        // searched. The folder has to stay empty even when, as in the cycle, the bundle names
        // themselves are fine.
        EXPECT_NE(vesk::testing::runCommand(cmd), 0);
        EXPECT_NE(readText(m_dir.file("pack.log")).find(c.said), std::string::npos) << readText(m_dir.file("pack.log"));
        EXPECT_FALSE(std::filesystem::exists(m_dir.file("escaped.asset")));
        EXPECT_TRUE(std::filesystem::is_empty(out)) << "nothing is written";
    }
}

TEST_F(BundleManagerTest, AddingAGroupToBundlesStopsAtTheFirstDependencyNotCached) {
    layout();
    ASSERT_TRUE(loadManifest());
    // top -> left, right; left -> base; right -> base: the dependencies of top
    // in order are left, base, right.
    ASSERT_TRUE(load("g", std::vector<std::string>{b("top")})->completed);
    mgr->UnloadBundles("g");
    // The release has put the four bundles of the diamond on the waiting list. Unloading left by
    // hand makes a gap right behind top, at the start of its dependency list.
    ASSERT_TRUE(mgr->UnloadAssetBundle(b("left")));
    // Clearing the log makes the count below belong to the next call alone.
    m_log->clear();
    mgr->AddBundlesGroup("y", std::vector<std::string>{b("top")});
    EXPECT_EQ(holders(b("top")), std::vector<std::string>{"y"});
    EXPECT_EQ(m_log->count(LogLevel::Error, "Can't find [" + b("left") + "] in cacheBundles."), 1);
    EXPECT_EQ(holders(b("base")), std::vector<std::string>{}) << "stops at left: base and right get nothing";
    EXPECT_EQ(holders(b("right")), std::vector<std::string>{});
    // Becoming held takes top off the list, so the removal finds nothing. The call stopped before
    // right, which is therefore still waiting.
    EXPECT_FALSE(mgr->RemoveItemFormZeroRefBundlesList(b("top"))) << "taken off the release list";
    EXPECT_TRUE(mgr->RemoveItemFormZeroRefBundlesList(b("right"))) << "still listed";
}

// Without a manifest the manager knows no dependencies, so top loads alone. The release and the
// forced unload then have no effect, whereas with a manifest the same calls followed by a frame do
// unload a bundle.
TEST_F(BundleManagerTest, NothingIsReleasedBeforeTheManifest) {
    layout();
    auto r = load("a", std::vector<std::string>{b("top")});
    ASSERT_TRUE(r->completed);
    EXPECT_EQ(holders(b("left")), std::vector<std::string>{}) << "no manifest, no dependencies";
    mgr->UnloadBundles("a");
    mgr->UnloadZeroRefBundles();
    frame(0);
    EXPECT_TRUE(r->bundles[0]->isLoaded());
}

TEST_F(BundleManagerTest, DeInitUnloadsEverythingAndIsInitComesBackOnUse) {
    layout();
    EXPECT_TRUE(mgr->IsInit());
    ASSERT_TRUE(loadManifest());
    auto r = load("a", std::vector<std::string>{b("top")});
    // Keeping this pointer lets the test look at the manifest object after the de-init has
    // destroyed it.
    auto manifest = mgr->Manifest();
    // DeInit only requests the work. The bundles, the manifest and the cache go in the next frame,
    // and until then IsInit still answers true, so a caller can wait for it to turn false.
    mgr->DeInit();
    EXPECT_TRUE(mgr->IsInit()) << "returns at once";
    frame(0);
    EXPECT_FALSE(mgr->IsInit());
    EXPECT_FALSE(r->bundles[0]->isLoaded());
    EXPECT_TRUE(manifest->isDestroyed());
    EXPECT_FALSE(mgr->IsInitialized());
    EXPECT_TRUE(mgr->CachedBundleNames().empty());

    // The next boot uses the manager again: a second leave road has a
    // de-init to wait for.
    ASSERT_TRUE(loadManifest());
    EXPECT_TRUE(mgr->IsInit());
    mgr->DeInit();
    // A second request while one is pending must not start another. One frame is enough to finish.
    mgr->DeInit(); // one de-init at a time
    EXPECT_TRUE(mgr->IsInit());
    frame(0);
    EXPECT_FALSE(mgr->IsInit());
}

// A scrambled bundle under a streaming folder given as a URL is fetched whole
// and descrambled; a failed fetch delivers the error and tries no download.
TEST_F(BundleManagerTest, ScrambledBundlesUnderAUrlAreFetchedWhole) {
    layout("--mode obfuscate --key url-key");
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(false, "", true, true, ""));
    // The path has to be set before the manifest is loaded, because the manifest is fetched from
    // there as well.
    engine::Application::setStreamingAssetsPath("file://" + streaming);
    ASSERT_TRUE(loadManifest());
    auto run = load("g", std::vector<std::string>{b("top")});
    ASSERT_TRUE(run->completed) << run->error;
    EXPECT_EQ(textOf(run->bundles[0], "top"), "text of top/top");
    // The bundle was built from data fetched into memory, so no open stream has to be kept beside
    // it in the cache.
    EXPECT_EQ(mgr->FindCachedBundle(b("top"))->m_bundleStream, nullptr);

    // A download path is set so that a fallback would have somewhere to go. The empty event log at
    // the end then means that none was tried.
    mgr->SetDownBundlePath("http://127.0.0.1:1/never");
    // The file is removed under its encoded name, the one it has on disk. The manifest still lists
    // the bundle, so the request gets as far as the fetch and fails there.
    std::filesystem::remove(streaming + "/" + mgr->GetEncodedAssetsName(b("lone")));
    auto missing = load("g", std::vector<std::string>{b("lone")});
    EXPECT_EQ(missing->error, "Can't load and download assetBundle:" + b("lone"));
    // The failed name must leave the loading state, or a later request for it would wait for a
    // load that is already over.
    EXPECT_FALSE(mgr->IsLoading(b("lone")));
    EXPECT_EQ(m_log->count(LogLevel::Error, "Load RSAAssetBundleError:[" + b("lone") + "] from [file://"), 1);
    EXPECT_TRUE(eventLog.empty()) << "no download";
}

} // namespace

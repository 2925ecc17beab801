// The asset manager over bundles made by the packer: the boot's map load,
// group loads of every asset kind, whole-bundle reads, the sprite-over-texture
// rule, cancellation, group unloads and the bundle holds they release,
// failures reaching the caller, task ids and deinitialisation.
#include "AssetTestUtil.h"

#include "support/engine/LoopbackServers.h"

#include "engine/async/Worker.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Memory.h"
#include "engine/ui/Image.h"
#include "platform/FileTools.h"
#include "resources/AssetWatcher.h"

#include <atomic>
#include <fstream>
#include <future>

using namespace res_test;
using engine::LogLevel;

namespace {

// Flips one byte of a file.
void damage(const std::string& path, std::int64_t fromEnd) {
    // Opening for both reading and writing keeps the content; opening for output alone would empty
    // the file.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(fromEnd, std::ios::end);
    char c = 0;
    f.read(&c, 1);
    // The read has moved the position past the byte, so it is set back before writing. A file
    // stream also needs such a positioning between a read and a write.
    f.seekp(fromEnd, std::ios::end);
    // XOR with a value other than 0 changes any byte, which writing a fixed value would not
    // guarantee. The size stays the same, so a checksum has to notice it.
    c = static_cast<char>(c ^ 0x5a);
    f.write(&c, 1);
}

TEST_F(AssetTest, TheBootLoadsTheMapThenGroupsLoadAssetsOfEveryKind) {
    packGame();
    boot();
    EXPECT_TRUE(am->GetCachedTextAsset("asset_mapping"));
    EXPECT_EQ(assetHolders("asset_mapping"), std::vector<std::string>{"config"}) << "the map stays cached under config";
    EXPECT_EQ(holders(bundleOf("config")), std::vector<std::string>{"config"});
    EXPECT_EQ(am->GetAssetBundleName("hello"), bundleOf("misc/text")) << "lines ended by CR LF read too";
    EXPECT_EQ(am->GetAssetBundleName("asset_mapping"), "") << "the bootstrap entry goes with the map's own";

    // A value the first load would not get by itself, so the comparison below shows that the call
    // filled it in.
    std::uint32_t id = 99;
    // The five names lie in five bundles, one in each, so every bundle is read for a single asset.
    // The holders checked further down list the same five.
    auto run = startAssets("g", std::vector<std::string>{"click", "glow", "Panel", "hello", "frame"}, &id);
    EXPECT_EQ(am->LoadingTaskIDs("g"), std::vector<std::uint32_t>{id});
    // A run is done when it has completed or failed, so the wait ends either way and the next line
    // tells which it was.
    ASSERT_TRUE(pump([&] { return run->done(); }));
    ASSERT_TRUE(run->completed) << run->error;
    auto got = run->names;
    // The bundles may finish in any order, so the names are sorted before they are compared.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Panel", "click", "frame", "glow", "hello"}));
    EXPECT_TRUE(am->LoadingTaskIDs("g").empty());

    auto clip = am->GetCachedAudioClip("click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    auto mat = am->GetCachedMaterial("glow");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shaderName(), "Fx/Glow");
    EXPECT_FLOAT_EQ(mat->getFloat("_Power"), 2.5f);
    EXPECT_TRUE(mat->getTexture("_MainTex")) << "the texture of the same bundle";
    EXPECT_TRUE(am->GetCachedGameObject("Panel"));
    EXPECT_EQ(am->GetCachedTextAsset("hello")->text(), "hello world");
    EXPECT_EQ(am->GetCachedTexture2D("frame")->width(), 2);
    EXPECT_FALSE(am->GetCachedSprite("click")) << "a typed getter answers null for another kind";
    EXPECT_FALSE(am->GetCachedAsset("nothing"));
    for (const char* n : {"audio/sfx", "mat/fx", "ui/panels", "misc/text", "ui/common"})
        EXPECT_EQ(holders(bundleOf(n)), std::vector<std::string>{"g"}) << n;
    EXPECT_FALSE(am->FindCachedAsset("noise")) << "a single name reads that asset only";
    EXPECT_EQ(run->names.size(), 5u) << "only the wanted assets are delivered";
}

TEST_F(AssetTest, CachedAssetsAreDeliveredAtOnceAndJoinTheGroup) {
    packGame();
    boot();
    ASSERT_TRUE(loadAssets("a", std::vector<std::string>{"frame"})->completed);
    // Held by the bundle manager only through the asset's group.
    std::uint32_t id = 0;
    // With nothing to wait for, the callbacks run inside this call and no frame is needed. The
    // second group still joins both the asset and its bundle, as the holders below show.
    auto run = startAssets("b", std::vector<std::string>{"frame"}, &id);
    EXPECT_TRUE(run->completed) << "all cached: delivered and completed in the call";
    EXPECT_EQ(run->names, std::vector<std::string>{"frame"});
    EXPECT_TRUE(am->LoadingTaskIDs("b").empty()) << "the group's task set is not touched";
    EXPECT_EQ(assetHolders("frame"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(holders(bundleOf("ui/common")), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(am->GetLoadTaskID(), id) << "the finished run gave its id back";

    // Group A and B hold "frame": unloading A keeps it, unloading B drops it.
    am->UnloadAssets("a");
    EXPECT_TRUE(am->FindCachedAsset("frame"));
    EXPECT_EQ(holders(bundleOf("ui/common")), std::vector<std::string>{"b"});
    am->UnloadAssets("b");
    EXPECT_FALSE(am->FindCachedAsset("frame"));
    EXPECT_TRUE(holders(bundleOf("ui/common")).empty());
    ASSERT_TRUE(mgr->FindCachedBundle(bundleOf("ui/common")));
    // An own pointer to the bundle, so its state can still be asked after the manager has dropped
    // the entry.
    AssetBundlePtr common = mgr->FindCachedBundle(bundleOf("ui/common"))->Resource();
    for (int i = 0; i < 31; ++i) frame(1.0);
    EXPECT_FALSE(common->isLoaded()) << "the released bundle unloads after the manager's delay";
    EXPECT_FALSE(mgr->FindCachedBundle(bundleOf("ui/common")));
    EXPECT_TRUE(mgr->FindCachedBundle(bundleOf("config"))) << "other groups keep theirs";
}

TEST_F(AssetTest, AnAtlasBundleIsReadWholeOnceForConcurrentRequests) {
    packGame();
    boot();
    // The bundle is loaded already: both requests reach the read in this call.
    ASSERT_TRUE(load("holder", std::vector<std::string>{bundleOf("ui/atlas")})->completed);
    auto r1 = startAssets("g1", std::vector<std::string>{"a"});
    EXPECT_TRUE(am->IsReadingWholeBundle(bundleOf("ui/atlas")));
    // The second request finds the whole read under way and waits for it instead of starting
    // another.
    auto r2 = startAssets("g2", std::vector<std::string>{"b"});
    ASSERT_TRUE(pump([&] { return r1->done() && r2->done(); }));
    ASSERT_TRUE(r1->completed && r2->completed) << r1->error << r2->error;
    EXPECT_FALSE(am->IsReadingWholeBundle(bundleOf("ui/atlas")));
    // The texture and the sprite share the name a, and the run that reads delivers both as they
    // come. The waiting run sees the cache afterwards, where one entry is left for each name, so
    // it gets b once.
    EXPECT_EQ(r1->names, (std::vector<std::string>{"a", "a"})) << "the texture, then the sprite of that name";
    EXPECT_EQ(r2->names, std::vector<std::string>{"b"}) << "the waiting request takes its asset from the cache";
    EXPECT_EQ(assetHolders("a"), std::vector<std::string>{"g1"}) << "read once: the second request never read a";
    // g1 never asked for b but read it with the rest, so it holds the entry; g2 joined when it
    // took the asset.
    EXPECT_EQ(assetHolders("b"), (std::vector<std::string>{"g1", "g2"}));
    EXPECT_TRUE(am->GetCachedSprite("a")) << "the sprite wins over its texture";
    EXPECT_TRUE(am->GetCachedSprite("b"));
    EXPECT_FALSE(am->GetCachedTexture2D("a"));
    EXPECT_EQ(holders(bundleOf("ui/atlas")), (std::vector<std::string>{"holder", "g1", "g2"}));
}

TEST_F(AssetTest, TwoNamesOfOneBundleReadItWholeAndTheSpriteReplacesTheTexture) {
    packGame();
    boot();
    // A single name of a plain bundle reads that one asset: the texture comes first.
    auto single = loadAssets("t", std::vector<std::string>{"hero"});
    ASSERT_TRUE(single->completed);
    EXPECT_TRUE(am->GetCachedTexture2D("hero"));
    EXPECT_FALSE(am->FindCachedAsset("star")) << "nothing else of the bundle is read";

    // Asking for two names of one bundle makes the manager read all of it. The wanted two are
    // delivered, while hero is cached without being delivered.
    auto whole = loadAssets("w", std::vector<std::string>{"star", "moon"});
    ASSERT_TRUE(whole->completed) << whole->error;
    EXPECT_EQ(whole->names, (std::vector<std::string>{"star", "moon"}));
    auto sprite = am->GetCachedSprite("hero");
    ASSERT_TRUE(sprite) << "reading the bundle whole replaced the texture by its sprite";
    EXPECT_EQ(sprite->rect().width, 2);
    EXPECT_FALSE(am->GetCachedTexture2D("hero"));
    EXPECT_EQ(assetHolders("hero"), std::vector<std::string>{"w"}) << "the new entry holds only the reading group";

    // A wanted name shared by a texture and its sprite comes twice.
    am->UnloadAssets("w");
    auto both = loadAssets("x", std::vector<std::string>{"hero", "star"});
    ASSERT_TRUE(both->completed) << both->error;
    EXPECT_EQ(both->names, (std::vector<std::string>{"hero", "hero", "star"}));
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Texture2D>(both->assets[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<engine::Sprite>(both->assets[1]));
    EXPECT_TRUE(am->GetCachedSprite("hero"));
}

TEST_F(AssetTest, TemplatesInBundlesAreReadWithTheAssetsOfTheirBundle) {
    packGame();
    boot();
    // Two names again force a whole read, which brings in the template together with the sprite it
    // refers to.
    auto run = loadAssets("cards", std::vector<std::string>{"HeroCard", "hero"});
    ASSERT_TRUE(run->completed) << run->error;
    auto card = am->GetCachedGameObject("HeroCard");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->rootName(), "HeroCard");
    engine::SceneObject* a = card->instantiate();
    // A second copy shows that the instances share one sprite object rather than each getting its
    // own.
    engine::SceneObject* b = card->instantiate();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "HeroCard(Clone)");
    auto* image = a->getComponent<engine::ui::Image>();
    ASSERT_TRUE(image);
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite(), am->GetCachedSprite("hero")) << "the bundle's own sprite object";
    EXPECT_EQ(b->getComponent<engine::ui::Image>()->sprite(), image->sprite());
}

TEST_F(AssetTest, UnloadingAGroupCancelsItsLoadsAndReleasesWhatTheyRead) {
    packGame();
    boot();
    std::uint32_t id = 0;
    auto run = startAssets("g", std::vector<std::string>{"hello"}, &id);
    auto other = startAssets("h", std::vector<std::string>{"hello"});
    // No frame has run since the loads started, so the bundle has not arrived yet and the cancel
    // comes before any reading.
    am->UnloadAssets("g");
    // A cancelled id stays counted until its load has ended; the count is back at 0 after the pump
    // below.
    EXPECT_EQ(am->CancelledTaskCount(), 1u);
    ASSERT_TRUE(pump([&] { return run->done() && other->done(); }));
    EXPECT_TRUE(run->failed);
    EXPECT_EQ(run->error, canceled("g", id));
    EXPECT_TRUE(run->names.empty()) << "the bundle came after the unload: nothing is read";
    EXPECT_TRUE(other->completed) << "another group's load of the same asset goes on";
    EXPECT_EQ(assetHolders("hello"), std::vector<std::string>{"h"});
    EXPECT_EQ(holders(bundleOf("misc/text")), std::vector<std::string>{"h"});
    EXPECT_EQ(am->CancelledTaskCount(), 0u);
    EXPECT_TRUE(am->LoadingTaskIDs("g").empty());

    // Unloaded while the bundle is read whole: what it read is cached, delivered, then released.
    am->UnloadAssets("h");
    // With the bundle already held by another group, the next request starts its read within the
    // call, so the unload falls into the middle of the read.
    ASSERT_TRUE(load("holder", std::vector<std::string>{bundleOf("misc/text")})->completed);
    auto whole = startAssets("w", std::vector<std::string>{"hello", "empty"});
    ASSERT_TRUE(am->IsReadingWholeBundle(bundleOf("misc/text")));
    am->UnloadAssets("w");
    ASSERT_TRUE(pump([&] { return whole->done(); }));
    // Cancelling here does not hold back the assets: the caller gets both and then the error, so
    // names received before a failure may already be released.
    EXPECT_EQ(whole->names, (std::vector<std::string>{"hello", "empty"}));
    EXPECT_TRUE(whole->failed);
    EXPECT_EQ(whole->error.find("load task be canceled!") != std::string::npos, true) << whole->error;
    EXPECT_FALSE(am->FindCachedAsset("hello"));
    EXPECT_FALSE(am->FindCachedAsset("empty"));
    EXPECT_EQ(holders(bundleOf("misc/text")), std::vector<std::string>{"holder"});
}

TEST_F(AssetTest, AWholeReadWhoseGroupIsUnloadedAndWhoseBundleIsForcedOutEndsCancelled) {
    packGame();
    boot();
    ASSERT_TRUE(load("holder", std::vector<std::string>{bundleOf("misc/text")})->completed);
    // Every worker waits at a gate, so the whole read is still queued when
    // its bundle goes.
    auto& pool = engine::async::WorkerPool::shared();
    // One promise opens the gate for all workers, since each holds a copy of the shared future. If
    // an assertion leaves the test early, destroying the promise ends their wait too.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<int> parked{0};
    for (int i = 0; i < pool.threadCount(); ++i)
        pool.submit([opened, &parked] {
            // The counter is held by reference. That works because the loop below does not go on
            // until each worker has counted itself, after which no worker touches it.
            ++parked;
            opened.wait();
        });
    while (parked.load() < pool.threadCount()) std::this_thread::yield();
    std::uint32_t id = 0;
    auto whole = startAssets("w", std::vector<std::string>{"hello", "empty"}, &id);
    ASSERT_TRUE(am->IsReadingWholeBundle(bundleOf("misc/text")));
    // The order prepares the forced unload: first the reading group is cancelled, then the holder
    // lets go. While a group still held the bundle, it would not be forced out.
    am->UnloadAssets("w");
    mgr->UnloadBundles("holder");
    // Kept in a variable so the gate opens before the result is checked. The queued read then runs
    // into a bundle that is already gone.
    const bool forced = mgr->UnloadAssetBundle(bundleOf("misc/text"));
    gate.set_value();
    ASSERT_TRUE(forced) << "no group holds it any more";
    ASSERT_TRUE(pump([&] { return whole->done(); }));
    EXPECT_TRUE(whole->failed);
    // The run has two reasons to fail, the lost bundle and the cancel, and the caller is told the
    // cancel.
    EXPECT_EQ(whole->error, canceled("w", id)) << "the cancel wins over the failed read";
    EXPECT_TRUE(whole->names.empty());
    EXPECT_FALSE(am->FindCachedAsset("hello"));
    EXPECT_EQ(am->CancelledTaskCount(), 0u);
    EXPECT_FALSE(am->IsReadingWholeBundle(bundleOf("misc/text")));
}

TEST_F(AssetTest, EverySubscriptionRunsUnderItsOwnTaskId) {
    packGame();
    boot();
    std::uint32_t id = 0;
    // The id is handed out here, but the load starts with a subscription. The first one runs under
    // this id and each further one draws its own, so two runs of one observable can be told apart.
    auto obs = am->LoadAssets("g", id, std::vector<std::string>{"hello"});
    EXPECT_TRUE(am->LoadingTaskIDs("g").empty()) << "nothing runs before a subscription";
    auto r1 = subscribe(obs);
    auto r2 = subscribe(obs);
    auto ids = am->LoadingTaskIDs("g");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids[0] == id || ids[1] == id) << "the first run uses the id handed out";
    EXPECT_EQ(obs.TaskId(), id);
    // The order of the ids in the group is left open, so the other one is picked by comparison.
    const std::uint32_t second = ids[0] == id ? ids[1] : ids[0];
    // Cancelling the group cancels both runs; neither leaves its asset behind.
    am->UnloadAssets("g");
    ASSERT_TRUE(pump([&] { return r1->done() && r2->done(); }));
    EXPECT_EQ(r1->error, canceled("g", id));
    EXPECT_EQ(r2->error, canceled("g", second));
    EXPECT_FALSE(am->FindCachedAsset("hello"));
    EXPECT_TRUE(holders(bundleOf("misc/text")).empty());

    // Both runs deliver, each with its own completion.
    auto r3 = subscribe(obs);
    auto r4 = subscribe(obs);
    ASSERT_TRUE(pump([&] { return r3->done() && r4->done(); }));
    EXPECT_TRUE(r3->completed && r4->completed);
    EXPECT_EQ(r3->names, std::vector<std::string>{"hello"});
    EXPECT_EQ(r4->names, std::vector<std::string>{"hello"});
}

TEST_F(AssetTest, FailedLoadsReachTheCallerAndGiveTheirTaskIdBack) {
    packGame();
    boot();
    // A single attempt makes the failure arrive at once instead of after repeated tries.
    AssetBundleManager::DownloadAttempts = 1;
    // Counted from the end, -2 is the last byte but one. The bundle itself still opens and only
    // the reading of the asset fails.
    damage(streaming + "/" + bundleOf("misc/broken"), -2);            // asset bytes: checksum
    std::filesystem::remove(streaming + "/" + bundleOf("ui/common")); // the bundle: unreadable, no server

    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::string error;
        std::vector<std::string> delivered;
    };
    const std::vector<Case> cases = {
        {"damaged asset", {"broken"}, "fails its checksum", {}},
        {"bundle that does not load", {"frame"}, "Can't load and download assetBundle:" + bundleOf("ui/common"), {}},
        {"wanted name missing from a whole read",
         {"hello", "ghost"},
         "Can't find asset [ghost] in bundle [" + bundleOf("misc/text") + "].",
         {"hello"}},
        {"name without a map entry", {"hello", "nope"}, "Asset map record not found:nope", {"hello"}},
        {"bundle missing from the manifest and the disk",
         {"lost"},
         "Can't load and download assetBundle:" + bundleOf("misc/nothing"),
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t id = 0;
        auto run = startAssets("g", c.names, &id);
        ASSERT_TRUE(pump([&] { return run->done(); }));
        EXPECT_TRUE(run->failed);
        EXPECT_NE(run->error.find(c.error), std::string::npos) << run->error;
        // What was found before the failure has been delivered already. For hello and ghost the
        // caller gets hello first and then the error.
        EXPECT_EQ(run->names, c.delivered);
        // The id may leave the group some frames after the error has arrived, so up to 100 frames
        // are allowed; the next line does the checking.
        pump([&] { return am->LoadingTaskIDs("g").empty(); }, 100);
        EXPECT_TRUE(am->LoadingTaskIDs("g").empty()) << "the task id leaves the group";
        // Taking an id is the way to see which is next in the pool. It is handed back below so
        // that the next case starts from the same pool.
        EXPECT_EQ(am->GetLoadTaskID(), id) << "and is given back";
        am->RecycleTaskID(id);
    }
    EXPECT_FALSE(am->FindCachedAsset("broken"));

    // A request waiting for another's whole read finds its name missing, reads again and fails.
    am->UnloadAssets("g");
    auto r1 = startAssets("g1", std::vector<std::string>{"hello", "empty"});
    auto r2 = startAssets("g2", std::vector<std::string>{"hello", "ghost"});
    ASSERT_TRUE(pump([&] { return r1->done() && r2->done(); }));
    EXPECT_TRUE(r1->completed) << r1->error;
    EXPECT_NE(r2->error.find("Can't find asset [ghost]"), std::string::npos) << r2->error;

    // A single missing asset is delivered as null, after the cache's error line.
    auto ghost = loadAssets("g3", std::vector<std::string>{"ghost"});
    EXPECT_TRUE(ghost->completed);
    EXPECT_EQ(ghost->names, std::vector<std::string>{"<null>"});
    EXPECT_EQ(m_log->count(LogLevel::Error, "CacheAsset error, asset is null. groupName = g3"), 1);

    // No failed load keeps the deinitialisation waiting.
    am->DeInit();
    EXPECT_EQ(am->CancelledTaskCount(), 0u);
    // One frame is enough because no load is outstanding: the first check finds all failed runs
    // gone and clears the map. An id left behind would prolong the wait.
    frame();
    EXPECT_EQ(am->AssetMapSize(), 0u) << "cleared at the first check";
}

TEST_F(AssetTest, ArgumentsAndTheCallbackForms) {
    packGame();
    boot();
    auto none = loadAssets("g", std::nullopt);
    EXPECT_EQ(none->error, "assetNames or groupName is null");
    // An empty group name is treated like a null one and gives the same error.
    auto noGroup = loadAssets("", std::vector<std::string>{"hello"});
    EXPECT_EQ(noGroup->error, "assetNames or groupName is null");

    int finished = 0;
    am->LoadAssets4CurGroup([&] { ++finished; }, std::vector<std::string>{"hello"});
    EXPECT_TRUE(am->LoadingTaskIDs("").empty()) << "no current group: nothing happens";
    am->SetCurrentGroupName("cur");
    EXPECT_EQ(am->GetCurrentGroupName(), "cur");
    am->LoadAssets4CurGroup([&] { ++finished; }, std::vector<std::string>{"hello"});
    // Without names the load fails, and this form has no way to report it, so the counter stays as
    // it is.
    am->LoadAssets(
        "g2", [&] { ++finished; }, std::nullopt);
    am->LoadAssets(
        "g3", [&] { ++finished; }, std::vector<std::string>{"nope"});
    ASSERT_TRUE(pump([&] { return finished == 1; }));
    // Ten more frames give a callback that should not come the time to do so.
    for (int i = 0; i < 10; ++i) frame();
    EXPECT_EQ(finished, 1) << "the callback form calls back on success only";
    EXPECT_EQ(assetHolders("hello"), std::vector<std::string>{"cur"});
    EXPECT_EQ(m_log->count(LogLevel::Error, "Asset map record not found:nope"), 1) << "an unhandled error is logged";

    // Disposing the handle stops neither the load nor its callbacks.
    bool done = false;
    auto handle = am->LoadAssets("d", std::vector<std::string>{"star"})
                      .Subscribe(
                          nullptr, [&] { done = true; }, nullptr);
    // The handle ends up without effect on the run. Stopping a load takes an unload of its group,
    // which in turn cancels every load of that group.
    handle.Dispose();
    ASSERT_TRUE(pump([&] { return done; }));
    EXPECT_TRUE(am->FindCachedAsset("star"));

    am->AddAssetBundleGroup("nope", "x");
    EXPECT_EQ(m_log->count(LogLevel::Error, "can't find [nope] mapping bundle."), 1);
    am->CacheAsset(nullptr, "x");
    EXPECT_EQ(m_log->count(LogLevel::Error, "CacheAsset error, asset is null. groupName = x"), 1);
    // This adds a holder to the bundle only, so the asset's own list is not changed by it. The
    // name is looked up in the map first, which is why the unmapped one above gives an error.
    am->AddAssetBundleGroup("hello", "x");
    EXPECT_EQ(holders(bundleOf("misc/text")), (std::vector<std::string>{"cur", "x"}));
}

TEST_F(AssetTest, TaskIdsAreRecycledOldestFirstAndOnce) {
    EXPECT_EQ(am->GetLoadTaskID(), 0u);
    EXPECT_EQ(am->GetLoadTaskID(), 1u);
    EXPECT_EQ(am->GetLoadTaskID(), 2u);
    am->RecycleTaskID(1);
    am->RecycleTaskID(0);
    // The id 1 is already waiting in the pool, so this changes nothing. Were it added twice, the
    // third request below would get 1 again, for two tasks at once, instead of the new id 3.
    am->RecycleTaskID(1);
    EXPECT_EQ(am->GetLoadTaskID(), 1u);
    EXPECT_EQ(am->GetLoadTaskID(), 0u);
    EXPECT_EQ(am->GetLoadTaskID(), 3u);
}

TEST_F(AssetTest, AMapWithoutItsFileOrABrokenMapEndsTheBootLoadWithAnError) {
    // The configuration bundle lacks the map file.
    source("other.txt", "x");
    pack("bundle sources/product/config.asset\nfile other.txt\n");
    ASSERT_TRUE(loadManifest());
    std::string error;
    bool got = false;
    am->LoadConfig().Subscribe([&](bool) { got = true; }, nullptr, [&](const std::string& e) { error = e; });
    // Waits for a value or an error, so the test does not hang on either outcome.
    ASSERT_TRUE(pump([&] { return got || !error.empty(); }));
    EXPECT_FALSE(got);
    EXPECT_NE(error.find("asset_mapping"), std::string::npos) << error;
    EXPECT_EQ(am->GetAssetBundleName("asset_mapping"), bundleOf("config")) << "only the bootstrap entries";

    // A line without a comma stops the parse; the lines before it stay.
    am->DeInit();
    // The deinitialisation ends during these frames, so the second map is read by a manager
    // without entries.
    for (int i = 0; i < 3; ++i) frame();
    source("asset_mapping.txt", "one,x\nbroken line\ntwo,y\n");
    pack("bundle sources/product/config.asset\nfile asset_mapping.txt\n");
    // The old text has to go first, or the wait below would end at once on the error of the first
    // load.
    error.clear();
    ASSERT_TRUE(loadManifest());
    am->LoadConfig().Subscribe([&](bool) { got = true; }, nullptr, [&](const std::string& e) { error = e; });
    ASSERT_TRUE(pump([&] { return got || !error.empty(); }));
    EXPECT_FALSE(got);
    EXPECT_NE(error.find("broken line"), std::string::npos) << error;
    // The suffix is added to the path in the map. The line after the broken one is not reached, so
    // two has no bundle.
    EXPECT_EQ(am->GetAssetBundleName("one"), "x.asset");
    EXPECT_EQ(am->GetAssetBundleName("two"), "");
}

TEST_F(AssetTest, DeinitialisationWaitsForCancelledLoadsThenClearsEverything) {
    packGame();
    boot();
    ASSERT_TRUE(loadAssets("keep", std::vector<std::string>{"frame"})->completed);
    auto obs = am->LoadAssets("g", std::vector<std::string>{"hello"});
    auto run = subscribe(obs);
    // A fixed step so short that the wait outlasts the worker's read.
    engine::Time::setFixedDeltaTime(1e-7f);
    // One asset is cached under keep and one load is open at this point, so the clearing below
    // covers both finished and cancelled work.
    am->DeInit();
    EXPECT_TRUE(am->IsDeIniting());
    EXPECT_EQ(am->AssetMapSize(), 15u) << "returns at once, before anything is cleared";
    ASSERT_TRUE(pump([&] { return run->done(); }));
    // The limit of two frames ties the end of the wait to the end of the load, since the wait's
    // own time limit is far away with so short a step.
    ASSERT_TRUE(pump([&] { return !am->IsDeIniting(); }, 2)) << "the wait ends once the cancelled load has ended";
    // Put back before the following waits, which would otherwise need far more steps to pass the
    // same time.
    engine::Time::setFixedDeltaTime(0.02f);
    EXPECT_TRUE(run->failed);
    EXPECT_EQ(run->error, canceled("g", obs.TaskId()));
    EXPECT_TRUE(am->CachedAssetNames().empty());
    EXPECT_EQ(am->AssetMapSize(), 0u);
    EXPECT_FALSE(am->IsAtlasBundle(bundleOf("ui/atlas")));
    EXPECT_EQ(am->GetLoadTaskID(), 0u) << "task ids start again";
    // The bundle manager's deinitialisation follows.
    ASSERT_TRUE(mgr->IsDeIniting());
    // The manager of the bundles starts its own shutdown after the assets are cleared, and may
    // take longer, hence the larger limit.
    ASSERT_TRUE(pump([&] { return !mgr->IsInit(); }, 200));
    EXPECT_TRUE(mgr->CachedBundleNames().empty());

    // The next boot loads the map again.
    am->RecycleTaskID(0);
    boot();
    EXPECT_EQ(am->AssetMapSize(), 15u);
    EXPECT_TRUE(loadAssets("g", std::vector<std::string>{"hello"})->completed);
    // Restart and shutdown start it too.
    am->OnRestart();
    EXPECT_TRUE(am->IsDeIniting());
    ASSERT_TRUE(pump([&] { return !am->IsDeIniting(); }, 5));
}

TEST_F(AssetTest, LoadsThatOutliveTheDeinitialisationAreDroppedOnArrival) {
    // Three bundles only on a slow server: two behind one gate, one behind another.
    source("slow/slow.txt", "slow");
    source("slow/slowk.txt", "slow k");
    source("slow/slow2.txt", "slow 2");
    std::string remote = m_dir.file("remote");
    // Packs the slow bundles into the remote folder. The second pack, after the sources are set
    // again, makes the local game whose map names these bundles without having their files, so
    // loading them has to go to the server.
    pack("bundle sources/product/slow/slow.asset\nfile slow/slow.txt\n"
         "bundle sources/product/slow/slowk.asset\nfile slow/slowk.txt\n"
         "bundle sources/product/slow/slow2.asset\nfile slow/slow2.txt\n",
         "--mode none", remote);
    gameSources(std::string(kAssetMap) +
                "slow,.txt,0,sources/product/slow/slow\nslowk,.txt,0,sources/product/slow/slowk\n"
                "slow2,.txt,0,sources/product/slow/slow2\n");
    pack(kGameLayout);
    vesk::testing::Gate first, second;
    vesk::testing::HttpServer server;
    // The handler blocks until a gate opens. Only slow2 waits at the second gate; slow and slowk
    // both wait at the first, so the two stale loads can be let through while the fresh one still
    // hangs.
    server.server.Get(R"(/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        (name.find("slow2") != std::string::npos ? second : first).wait();
        res.set_content(readText(remote + "/" + name), "application/octet-stream");
    });
    server.start();
    // Opens both gates however the test ends. It is declared after the server and so destroyed
    // before it, which frees handlers still waiting when an assertion returns early; the gates are
    // declared before the server and outlive it.
    struct Opener {
        vesk::testing::Gate &a, &b;
        ~Opener() {
            a.open();
            b.open();
        }
    } opener{first, second};
    mgr->SetDownBundlePath(server.url("/"));
    boot();

    // The two groups part later: g is used again after the next boot, k is not, and their late
    // bundles are treated differently for that reason.
    auto stale = startAssets("g", std::vector<std::string>{"slow"});
    auto staleK = startAssets("k", std::vector<std::string>{"slowk"});
    am->DeInit();
    // Three seconds are 150 fixed steps of 0.02 s, so 160 frames leave a little room. The loads
    // hang in the server and cannot end the wait sooner.
    for (int i = 0; i < 160 && am->IsDeIniting(); ++i) frame();
    ASSERT_FALSE(am->IsDeIniting()) << "the wait ends after 3 seconds of fixed steps";
    EXPECT_FALSE(stale->done());
    ASSERT_TRUE(pump([&] { return !mgr->IsDeIniting(); }, 400));
    EXPECT_EQ(m_log->count(LogLevel::Error, "还有这些Bundle正在加载"), 1);

    // The next boot: a load of the same group takes the same task id.
    mgr->SetDownBundlePath(server.url("/"));
    boot();
    // The new run shares its group, and by the restarted ids its task id, with the stale one. The
    // stale run must be recognised by something else, or its end would remove the new run from the
    // group.
    std::uint32_t id = 99;
    auto fresh = startAssets("g", std::vector<std::string>{"slow2"}, &id);
    EXPECT_EQ(am->LoadingTaskIDs("g"), std::vector<std::uint32_t>{id});

    // The stale loads now arrive in the middle of the new session, with the fresh load still open.
    first.open();
    ASSERT_TRUE(pump([&] { return stale->done() && staleK->done(); }));
    EXPECT_TRUE(stale->names.empty() && staleK->names.empty()) << "nothing stale is delivered";
    EXPECT_NE(stale->error.find("load task be canceled!"), std::string::npos) << stale->error;
    EXPECT_FALSE(am->FindCachedAsset("slow"));
    EXPECT_FALSE(am->FindCachedAsset("slowk"));
    EXPECT_EQ(am->LoadingTaskIDs("g"), std::vector<std::uint32_t>{id})
        << "the stale load leaves the new one's id alone";
    ASSERT_TRUE(mgr->FindCachedBundle(bundleOf("slow/slowk"))) << "the late bundle arrived";
    EXPECT_TRUE(holders(bundleOf("slow/slowk")).empty()) << "the stale hold of an unused group is released";

    second.open();
    ASSERT_TRUE(pump([&] { return fresh->done(); }));
    EXPECT_TRUE(fresh->completed) << fresh->error;
    EXPECT_EQ(assetHolders("slow2"), std::vector<std::string>{"g"});
    // Group g is in use again, so the hold of its late bundle is not released on arrival and stays
    // until the group goes. This one call has to free both the late bundle and the fresh one.
    am->UnloadAssets("g");
    EXPECT_TRUE(holders(bundleOf("slow/slow")).empty()) << "released with its group";
    EXPECT_TRUE(holders(bundleOf("slow/slow2")).empty());
    server.stop();
}

TEST_F(AssetTest, ImmediateLoadsReadFromLoadedBundlesOnly) {
    packGame();
    boot();
    // This form answers with null instead of an error and starts no load, so its callers have to
    // bring the bundle in beforehand.
    EXPECT_FALSE(am->LoadAssetsImmediately("nope", "g")) << "no map entry";
    EXPECT_FALSE(am->LoadAssetsImmediately("hello", "g")) << "the bundle is not loaded; nothing is loaded here";
    EXPECT_FALSE(mgr->FindCachedBundle(bundleOf("misc/text")));
    ASSERT_TRUE(load("holder", std::vector<std::string>{bundleOf("misc/text")})->completed);
    // The call adds its group to the asset and to the bundle, beside the one that loaded it.
    auto hello = am->LoadAssetsImmediately("hello", "g");
    ASSERT_TRUE(hello);
    EXPECT_EQ(assetHolders("hello"), std::vector<std::string>{"g"});
    EXPECT_EQ(holders(bundleOf("misc/text")), (std::vector<std::string>{"holder", "g"}));
    EXPECT_EQ(am->LoadAssetsImmediately("hello", "h"), hello) << "read again, the same object";
    EXPECT_EQ(assetHolders("hello"), (std::vector<std::string>{"g", "h"}));
    EXPECT_EQ(holders(bundleOf("misc/text")), (std::vector<std::string>{"holder", "g", "h"}))
        << "the cache is not consulted first: the bundle is taken again, for the new group";
    EXPECT_FALSE(am->LoadAssetsImmediately("ghost", "g")) << "missing in the bundle";
    EXPECT_FALSE(am->FindCachedAsset("ghost"));
    EXPECT_EQ(AssetManager::ExternalPath(), Client::Library::VESKUtility::FileTools::GetAndroidInternalFilesDir());
    EXPECT_EQ(&AssetManager::ExternalPath(), &AssetManager::ExternalPath()) << "fetched once, kept";
    auto* watcher = AssetWatcher::instance();
    ASSERT_TRUE(watcher);
    EXPECT_EQ(AssetWatcher::instance(), watcher);
    // The watcher is a singleton and would otherwise live on into the next test.
    AssetWatcher::ResetSingletonForTests();
}

TEST_F(AssetTest, UnusedAssetsAreFreedOnRequest) {
    packGame();
    boot();
    auto run = loadAssets("g", std::vector<std::string>{"hello"});
    ASSERT_TRUE(run->completed);
    // Weak, so that the test does not keep the asset alive itself. The run's list of assets holds
    // a strong pointer as well, which is why the run is dropped before the checks.
    std::weak_ptr<engine::Object> hello = run->assets.at(0);
    run.reset();
    auto held = loadAssets("h", std::vector<std::string>{"click"});
    std::weak_ptr<engine::Object> click = held->assets.at(0);
    held.reset();
    // Takes away the cache's hold and leaves the bundle as the last owner. The request below makes
    // the bundle let go too, after which the weak pointer expires.
    am->UnloadAssets("g");
    EXPECT_FALSE(hello.expired()) << "the loaded bundle keeps what it read";
    am->UnloadUnusedAssets();
    EXPECT_TRUE(hello.expired()) << "freed: nothing references it any more";
    EXPECT_FALSE(click.expired()) << "held by the cache of group h";
    // Read again, a new object.
    ASSERT_TRUE(loadAssets("g", std::vector<std::string>{"hello"})->completed);
    EXPECT_EQ(am->GetCachedTextAsset("hello")->text(), "hello world");

    // The engine's request (as the memory manager makes it) reaches the in-app folder too.
    writeText(m_dir.file("inapp/notice.txt"), "in the app");
    engine::Resources::setRoot(m_dir.file("inapp"));
    std::weak_ptr<engine::Object> notice = engine::Resources::loadText("notice");
    ASSERT_FALSE(notice.expired()) << "kept by the folder";
    engine::Memory::unloadUnusedAssets();
    EXPECT_TRUE(notice.expired());
    // The root folder is static state of the engine and is cleared for the tests that follow.
    engine::Resources::reset();
}

} // namespace

#pragma once
// Fixture of the resource tests: a fresh bundle manager, bundles made by the
// packer tool into the streaming folder, frames with the module's late
// phase, and a recorder of the download-mask events.
#include "support/engine/Files.h"
#include "support/framework/FrameworkFixture.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "platform/RSADecoder.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceSettings.h"

#include "engine/bundle/AssetBundle.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace res_test {

using namespace Client::Library;

using vesk::testing::quote;
using vesk::testing::readText;
using vesk::testing::writeText;

// The outcome of one load run.
struct LoadRun {
    std::vector<std::string> values; // bundle names in delivery order
    std::vector<AssetBundlePtr> bundles;
    bool completed = false;
    bool failed = false;
    std::string error;
    bool done() const { return completed || failed; }
};

class ResourceTest : public vesk::testing::FrameworkTest {
protected:
    ResourceTest() {
        AssetBundleManager::ResetSingletonForTests();
        AssetBundleManager::SetObfuscateOption(nullptr);
        AssetBundleManager::DownloadAttempts = 5;
        AssetBundleManager::DownloadInactivitySeconds = 60;
        AssetBundleManager::MaxBundleBytes = 256ull * 1024 * 1024;
        AssetBundleManager::NeedSaveBundleNameList().clear();
        RSADecoder::ResetSingletonForTests();
        EventReceiver::ResetForTests();
        mgr = AssetBundleManager::Instance();
        events = EventReceiver::Create();
        for (const char* e : {EventNames::ADD_RESOURCE_DOWNLOAD_MASK, EventNames::REMOVE_RESOURCE_DOWNLOAD_MASK})
            events->OnSubscribe(e, [this, e](const ObjectArrayPtr&) { eventLog.push_back(e); });
        streaming = engine::Application::streamingAssetsPath();
    }
    ~ResourceTest() override {
        engine::Random::setGenerator(nullptr);
        resetEngineStateKeepingManager();
        mgr.reset();
        AssetBundleManager::ResetSingletonForTests();
        AssetBundleManager::SetObfuscateOption(nullptr);
        RSADecoder::ResetSingletonForTests();
        EventReceiver::ResetForTests();
    }
    void resetEngineStateKeepingManager() { vesk::testing::resetEngineState(); }

    // Packs the list file text (paths relative to m_dir/src) into `out`.
    void pack(const std::string& list, const std::string& args = "--mode none", std::string out = {}) {
        if (out.empty()) out = streaming;
        writeText(m_dir.file("src/list.txt"), list);
        std::string cmd = std::string(VESK_BUNDLE_PACKER) + " --list " + quote(m_dir.file("src/list.txt")) + " --out " +
                          quote(out) + " " + args + " > " + quote(m_dir.file("pack.log")) + " 2>&1";
        ASSERT_EQ(vesk::testing::runCommand(cmd), 0) << readText(m_dir.file("pack.log"));
    }
    void source(const std::string& rel, const std::string& text) { writeText(m_dir.file("src/" + rel), text); }

    // One frame as the running client has it: update, then the late phase.
    void frame(double dt = 1.0 / 60.0) {
        tick(dt);
        mgr->ModuleLateUpdate(static_cast<float>(dt), static_cast<float>(dt));
    }
    // Frames on a still clock until pred holds (workers and sockets need real time).
    bool pump(const std::function<bool()>& pred, long maxFrames = 3000000) {
        for (long i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            frame(0);
            if (i > 200) std::this_thread::yield();
        }
        return pred();
    }
    std::shared_ptr<LoadRun> start(const std::string& group, const AssetBundleManager::Names& names) {
        auto run = std::make_shared<LoadRun>();
        mgr->LoadBundles(group, names)
            .Subscribe(
                [run](const AssetBundlePtr& b) {
                    run->values.push_back(b ? b->name() : "<null>");
                    run->bundles.push_back(b);
                },
                [run] { run->completed = true; },
                [run](const std::string& e) {
                    run->failed = true;
                    run->error = e;
                });
        return run;
    }
    std::shared_ptr<LoadRun> load(const std::string& group, const AssetBundleManager::Names& names) {
        auto run = start(group, names);
        EXPECT_TRUE(pump([&] { return run->done(); })) << "the run never ended";
        return run;
    }
    bool loadManifest() {
        bool got = false, failed = false;
        std::string error;
        auto sub = mgr->LoadConfigAsync().Subscribe([&](bool v) { got = v; }, nullptr,
                                                    [&](const std::string& e) {
                                                        failed = true;
                                                        error = e;
                                                    });
        EXPECT_TRUE(pump([&] { return got || failed; }));
        EXPECT_FALSE(failed) << error;
        return got;
    }
    std::vector<std::string> holders(const std::string& bundle) const {
        auto* c = mgr->FindCachedBundle(bundle);
        return c ? c->GroupNames() : std::vector<std::string>{};
    }

    std::shared_ptr<AssetBundleManager> mgr;
    std::shared_ptr<EventReceiver> events;
    std::vector<std::string> eventLog;
    std::string streaming;
};

} // namespace res_test

// Script bundles encrypted with the bundle key (XXTEA) by the packer, the key
// installed from an openssl RSA key, decoded on a worker and loaded from
// memory in every storage mode.
#include "ResourceTestUtil.h"

#include "support/engine/LoopbackServers.h"
#include "ScriptKeys.h"

#include "engine/core/Log.h"

using namespace res_test;
using engine::LogLevel;

namespace {

const std::string kCode = ResourceSettings::LuaBundleNames::CODE;
const std::string kKeyHex = "00112233445566778899aabbccddeeff";

class ScriptBundleTest : public ResourceTest {
protected:
    void packScripts(const std::string& modeArgs, const std::string& keyHex = kKeyHex, std::string out = {}) {
        source("lua/main.lua.bytes", "return 'hello from lua'");
        source("lua/pb.bytes", "pb schema");
        pack("bundle " + kCode + "\nfile lua/main.lua.bytes\nbundle " +
                 std::string(ResourceSettings::LuaBundleNames::PB) + "\nfile lua/pb.bytes\n",
             modeArgs + " --script-key-hex " + keyHex, out);
    }
    void installKey() {
        const BundleKey& key = sharedBundleKey(kKeyHex);
        RSADecoder::Instance()->ResetXxKey(key.privateKeyXml, key.encryptedKey);
    }
};

struct Mode {
    const char* name;
    const char* args;
    bool encode, obfuscate;
};

class ScriptModeTest : public ScriptBundleTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(ScriptModeTest, DecodedOnAWorkerAndLoadedFromMemory) {
    const Mode& m = GetParam();
    packScripts(m.args);
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(m.encode, "", true, m.obfuscate, ""));
    installKey();
    std::string stored = mgr->GetEncodedAssetsName(kCode);
    std::string onDisk = readText(streaming + "/" + stored);
    EXPECT_EQ(onDisk.find("hello from lua"), std::string::npos) << "stored encrypted";
    auto run = load("lua", std::vector<std::string>{kCode, ResourceSettings::LuaBundleNames::PB});
    ASSERT_TRUE(run->completed) << run->error;
    ASSERT_EQ(run->bundles.size(), 2u);
    auto code = mgr->GetCachedBundle(kCode, "");
    EXPECT_EQ(code->loadAsset<engine::TextAsset>("main.lua")->text(), "return 'hello from lua'");
    EXPECT_EQ(mgr->FindCachedBundle(kCode)->m_bundleStream, nullptr) << "no stream is held";
    // Cached: served without reading or decrypting.
    std::filesystem::remove(streaming + "/" + stored);
    auto again = load("lua2", std::vector<std::string>{kCode});
    EXPECT_TRUE(again->completed);
}

INSTANTIATE_TEST_SUITE_P(Modes, ScriptModeTest,
                         ::testing::Values(Mode{"None", "--mode none", false, false},
                                           Mode{"Encode", "--mode encode", true, false},
                                           Mode{"Obfuscate", "--mode obfuscate --key abc", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptBundleTest, TheDownloadedCopyWinsAndAStreamingUrlIsFetched) {
    packScripts("--mode none");
    installKey();
    source("lua/main.lua.bytes", "return 'downloaded'");
    std::string other = m_dir.file("other");
    pack("bundle " + kCode + "\nfile lua/main.lua.bytes\n", "--mode none --script-key-hex " + kKeyHex, other);
    writeText(ResourceSettings::GetBundlePath(kCode), readText(other + "/" + kCode));
    auto run = load("lua", std::vector<std::string>{kCode});
    ASSERT_TRUE(run->completed) << run->error;
    EXPECT_EQ(run->bundles[0]->loadAsset<engine::TextAsset>("main.lua")->text(), "return 'downloaded'");

    mgr->DeInit();
    frame(0);
    std::filesystem::remove(ResourceSettings::GetBundlePath(kCode));
    engine::Application::setStreamingAssetsPath("file://" + streaming);
    auto viaUrl = load("lua", std::vector<std::string>{kCode});
    ASSERT_TRUE(viaUrl->completed) << viaUrl->error;
    EXPECT_EQ(viaUrl->bundles[0]->loadAsset<engine::TextAsset>("main.lua")->text(), "return 'hello from lua'");
}

// Every way a script bundle can fail ends its load with the error and leaves
// the loading set; none tries a download.
TEST_F(ScriptBundleTest, FailuresDeliverTheErrorAndLeaveTheLoadingSet) {
    packScripts("--mode none", "ffeeddccbbaa99887766554433221100"); // another key
    mgr->SetDownBundlePath("http://127.0.0.1:1/never");
    struct Case {
        const char* what;
        std::function<void()> setup;
    };
    const std::string file = streaming + "/" + kCode;
    const std::string good = readText(file);
    std::vector<Case> cases{
        {"no key installed", [] {}},
        {"the wrong key", [this] { installKey(); }},
        {"a missing file", [&] { std::filesystem::remove(file); }},
        {"a file under a URL that cannot be fetched",
         [&] { engine::Application::setStreamingAssetsPath("file://" + m_dir.file("nowhere")); }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setup();
        eventLog.clear();
        auto run = load("lua", std::vector<std::string>{kCode});
        EXPECT_TRUE(run->failed);
        EXPECT_EQ(run->error, "Can't load and download assetBundle:" + kCode);
        EXPECT_FALSE(mgr->IsLoading(kCode));
        EXPECT_TRUE(eventLog.empty()) << "script bundles are never downloaded";
    }
    EXPECT_GE(m_log->count(LogLevel::Error, "Load RSAAssetBundleError:[" + kCode + "] from ["), 1);

    // Decrypted bytes that are no bundle.
    engine::Application::setStreamingAssetsPath(streaming);
    writeText(file, good);
    installKey();
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(false, "", true, true, ""));
    auto scrambled = load("lua", std::vector<std::string>{kCode});
    EXPECT_TRUE(scrambled->failed) << "a plain bundle descrambled as if scrambled is no bundle";
}

} // namespace

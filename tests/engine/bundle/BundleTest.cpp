// The bundle container: every asset kind through the packer and back, every
// way of opening, async loads, unloading, and damaged or truncated files.
#include "BundleTestUtil.h"

#include "engine/async/Routine.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/BundlePacker.h"
#include "engine/core/FileUtil.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace bundle_test;

namespace {

class BundleTest : public vesk::testing::EngineTest {
protected:
    void SetUp() override {
        src = m_dir.file("src");
        makePng(src + "/ui/hero.png", 8, 4);
        writeText(src + "/ui/hero.sprite", R"({"texture":"hero","rect":[2,1,4,2],"pivot":[0,1]})");
        writeText(src + "/ui/glow.mat",
                  R"({"shader":"UI/Glow","floats":{"_Power":2.5,"_Alpha":0.5},"colors":{"_Color":[1,0,0.5]},"textures":{"_MainTex":"hero","_Mask":"elsewhere"}})");
        makeWav(src + "/ui/click.wav", 2, 22050, 11025);
        writeText(src + "/ui/panel.prefab", "{\"root\":\"Panel\"}");
        writeText(src + "/ui/strings.txt", "hello\nworld");
        writeText(src + "/ui/blob.bytes", std::string("\0\1\2\xff", 4));
        writeText(src + "/list.txt", "bundle ui.asset\n"
                                     "file ui/hero.png\nfile ui/hero.sprite\nfile ui/glow.mat\nfile ui/click.wav\n"
                                     "file ui/panel.prefab\nfile ui/strings.txt\nfile ui/blob.bytes as raw\n");
        auto plan = pack::planList(src + "/list.txt");
        pack::validate(plan);
        bytes = pack::buildBundle(plan.bundles[0]);
        path = m_dir.file("ui.asset");
        writeText(path, bytes);
    }
    template <typename T>
    T await(async::Task<T> t) {
        EXPECT_TRUE(pumpUntil([this] { tick(0); }, [&] { return t.isDone(); }));
        return t.result();
    }
    void pump(const std::function<bool()>& pred) { ASSERT_TRUE(pumpUntil([this] { tick(0); }, pred)); }

    std::string src, bytes, path;
};

void checkAllKinds(AssetBundle& b) {
    EXPECT_EQ(b.name(), "ui.asset");
    EXPECT_EQ(b.allAssetNames(), (std::vector<std::string>{"hero", "hero", "glow", "click", "panel", "strings", "raw"}));

    auto tex = b.loadAsset<Texture2D>("hero", AssetKind::Texture);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->height(), 4);
    EXPECT_EQ(tex->pixel(5, 3), glm::u8vec4(5, 3, 6, 255));

    auto sprite = b.loadAsset<Sprite>("hero", AssetKind::Sprite);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), tex) << "a sprite shares the bundle's texture object";
    EXPECT_EQ(sprite->rect().x, 2);
    EXPECT_EQ(sprite->rect().width, 4);
    EXPECT_EQ(sprite->pivot(), glm::vec2(0, 1));
    EXPECT_EQ(b.loadAsset("hero")->kind(), AssetKind::Texture) << "the first of a shared name in bundle order";

    auto mat = b.loadAsset<Material>("glow");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->shaderName(), "UI/Glow");
    EXPECT_FLOAT_EQ(mat->getFloat("_Power"), 2.5f);
    EXPECT_EQ(mat->getColor("_Color"), glm::vec4(1, 0, 0.5, 1));
    EXPECT_EQ(mat->getTexture("_MainTex"), tex);
    EXPECT_EQ(mat->getTexture("_Mask"), nullptr);
    EXPECT_EQ(mat->getTextureName("_Mask"), "elsewhere");
    ASSERT_EQ(mat->floats().size(), 2u);
    EXPECT_EQ(mat->floats()[0].first, "_Power") << "properties keep their order";
    Material copy(*mat);
    copy.setFloat("_Power", 9);
    EXPECT_NE(copy.instanceId(), mat->instanceId());
    EXPECT_FLOAT_EQ(mat->getFloat("_Power"), 2.5f) << "a copy is its own material";
    EXPECT_EQ(copy.getTexture("_MainTex"), tex);

    auto clip = b.loadAsset<AudioClip>("click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 11025);
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    auto tmpl = b.loadAsset<ObjectTemplate>("panel");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->text(), "{\"root\":\"Panel\"}");
    EXPECT_EQ(b.loadAsset<TextAsset>("strings")->text(), "hello\nworld");
    EXPECT_EQ(b.loadAsset<TextAsset>("raw")->bytes(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(b.loadAsset("missing"), nullptr);
    EXPECT_EQ(b.loadAsset("hero"), b.loadAsset("hero")) << "one object per asset while alive";
}

TEST_F(BundleTest, EveryKindFromFileMemoryStreamAndOffset) {
    {
        auto b = AssetBundle::loadFromFile(path);
        checkAllKinds(*b);
    }
    {
        auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(bytes.begin(), bytes.end()));
        checkAllKinds(*b);
    }
    {
        auto b = AssetBundle::loadFromStream(std::make_shared<FileReadStream>(path));
        checkAllKinds(*b);
    }
    {
        std::string prefixed = m_dir.file("prefixed.asset");
        writeText(prefixed, std::string(37, '#') + bytes);
        auto b = AssetBundle::loadFromFile(prefixed, 37);
        checkAllKinds(*b);
        EXPECT_THROW(AssetBundle::loadFromFile(prefixed), BundleError) << "without the offset it is no bundle";
    }
    {
        auto b = AssetBundle::loadFromFile("file://" + path);
        checkAllKinds(*b);
    }
}

TEST_F(BundleTest, AsyncOpenAndLoadsResumeOnTheMainThread) {
    auto b = await(AssetBundle::loadFromFileAsync(path));
    ASSERT_TRUE(b);
    auto sprite = await(b->loadAssetAsync("hero", AssetKind::Sprite));
    EXPECT_EQ(sprite->kind(), AssetKind::Sprite);
    EXPECT_EQ(await(b->loadAssetAsync("nothing")), nullptr);
    auto all = await(b->loadAllAssetsAsync());
    std::vector<std::string> kinds;
    for (auto& a : all) kinds.push_back(a->kind());
    EXPECT_EQ(kinds, (std::vector<std::string>{"Texture2D", "Sprite", "Material", "AudioClip", "ObjectTemplate", "TextAsset",
                                                "TextAsset"}));
    EXPECT_EQ(all[1], sprite);

    auto m = await(AssetBundle::loadFromMemoryAsync(AssetBundle::Bytes(bytes.begin(), bytes.end())));
    EXPECT_EQ(m->allAssetNames().size(), 7u);
    auto s = await(AssetBundle::loadFromStreamAsync(std::make_shared<FileReadStream>(path)));
    EXPECT_EQ(s->loadAsset<TextAsset>("strings")->text(), "hello\nworld");
    auto bad = AssetBundle::loadFromFileAsync(m_dir.file("none.asset"));
    pump([&] { return bad.isDone(); });
    EXPECT_TRUE(bad.isFaulted());
    EXPECT_THROW(bad.result(), BundleError);
}

TEST_F(BundleTest, UnloadWithAndWithoutTheLoadedAssets) {
    auto stream = std::make_shared<FileReadStream>(path);
    auto b = AssetBundle::loadFromStream(stream);
    auto tex = b->loadAsset("hero");
    Ref<Asset> ref(tex);
    b->unload(false);
    EXPECT_FALSE(b->isLoaded());
    EXPECT_FALSE(stream->isOpen()) << "the stream closes with the bundle";
    EXPECT_TRUE(ref) << "unload(false) keeps loaded assets";
    EXPECT_THROW(b->loadAsset("strings"), BundleError);

    auto c = AssetBundle::loadFromFile(path);
    auto t2 = c->loadAsset("hero");
    Ref<Asset> ref2(t2);
    auto pending = c->loadAllAssetsAsync();
    c->unload(true);
    EXPECT_FALSE(ref2) << "unload(true) destroys loaded assets";
    pump([&] { return pending.isDone(); });
    if (pending.isSucceeded())
        for (auto& a : pending.result()) EXPECT_TRUE(a->isDestroyed() || a) << "no half asset";
    else
        EXPECT_THROW(pending.result(), BundleError);
    c->unload(true); // twice is harmless
}

// Every cut of the file and a flipped byte anywhere fail with BundleError,
// never a crash, never half an asset.
TEST_F(BundleTest, DamagedAndTruncatedBundlesFailClearly) {
    for (std::size_t cut = 0; cut < bytes.size(); cut += (cut < 200 ? 1 : 97)) {
        std::string part = bytes.substr(0, cut);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        try {
            auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(part.begin(), part.end()));
            ADD_FAILURE() << "opened a truncated bundle";
        } catch (const BundleError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    const std::size_t header = bundle_format::headerSize(bytes.data(), bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += (at < header ? 1 : 53)) {
        std::string bad = bytes;
        bad[at] = static_cast<char>(bad[at] ^ 0x40);
        SCOPED_TRACE("flip at " + std::to_string(at));
        try {
            auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(bad.begin(), bad.end()));
            EXPECT_GE(at, header) << "a damaged header must not open";
            EXPECT_THROW(b->loadAllAssets(), BundleError) << "a damaged asset fails its checksum";
        } catch (const BundleError&) {
            EXPECT_LT(at, header);
        }
    }
    std::string shortFile = m_dir.file("short.asset");
    writeText(shortFile, bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(AssetBundle::loadFromFile(shortFile), BundleError);
    EXPECT_THROW(AssetBundle::loadFromFile(path, bytes.size() + 1), BundleError);
    writeText(shortFile, "");
    EXPECT_THROW(AssetBundle::loadFromFile(shortFile), BundleError);
}

TEST_F(BundleTest, BadSourcesOfAKindFailToDecode) {
    const std::pair<const char*, const char*> cases[] = {
        {"Texture2D", "\x89PNG\r\n\x1a\nnot really"},
        {"Sprite", "{\"texture\":\"nowhere\"}"},
        {"Material", "[1,2]"},
        {"AudioClip", "RIFF....WAVEjunk"},
        {"NoSuchKind", "x"},
    };
    for (auto [kind, data] : cases) {
        bundle_format::Writer w("bad.asset");
        w.add("a", kind, data);
        std::string b = w.finish();
        auto bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
        EXPECT_THROW(bundle->loadAsset("a"), BundleError) << kind;
    }
    bundle_format::Writer w("x");
    w.add("a", "TextAsset", "1");
    EXPECT_THROW(w.add("a", "TextAsset", "2"), BundleError) << "one asset per name and kind";
    w.add("a", "Sprite", "{}");
}

TEST_F(BundleTest, LoadersAreRegisteredByKindName) {
    struct Note : Asset {
        Note(std::string n, std::string t) : Asset(std::move(n), "Note"), text(std::move(t)) {}
        std::string text;
    };
    AssetLoaders::registerLoader("Note", [](AssetLoadContext& c) { return std::make_shared<Note>(c.name, "note:" + c.data); });
    AssetLoaders::registerLoader(AssetKind::ObjectTemplate,
                                 [](AssetLoadContext& c) { return std::make_shared<Note>(c.name, "template:" + c.data); });
    bundle_format::Writer w("n.asset");
    w.add("a", "Note", "x");
    w.add("p", AssetKind::ObjectTemplate, "y");
    std::string b = w.finish();
    auto bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(bundle->loadAsset("a"))->text, "note:x");
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(bundle->loadAsset("p"))->text, "template:y");
    AssetLoaders::restoreBuiltIns();
    EXPECT_EQ(AssetLoaders::kindForFile("a/b.PNG"), "Texture2D");
    EXPECT_EQ(AssetLoaders::kindForFile("a.b/c"), "TextAsset");
}

TEST_F(BundleTest, ManifestAnswersAllDependenciesInAStableOrder) {
    // d -> b, c; b -> a; c -> a (a diamond); e -> e2 -> e (a cycle).
    std::vector<BundleManifest::Record> recs{{"a", {}}, {"b", {"a"}}, {"c", {"a"}}, {"d", {"b", "c"}},
                                             {"e", {"e2"}}, {"e2", {"e"}}, {"chain", {"d"}}};
    auto m = BundleManifest::parse("Android", BundleManifest::toJson(recs));
    EXPECT_EQ(m->allDependencies("d"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(m->allDependencies("chain"), (std::vector<std::string>{"d", "b", "a", "c"}));
    EXPECT_EQ(m->allDependencies("a"), std::vector<std::string>{});
    EXPECT_EQ(m->allDependencies("e"), std::vector<std::string>{"e2"});
    EXPECT_EQ(m->allDependencies("unknown"), std::vector<std::string>{});
    EXPECT_EQ(m->directDependencies("d"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(m->allBundles().size(), 7u);
    EXPECT_THROW(BundleManifest::parse("x", "{\"bundles\":3}"), std::runtime_error);
}

TEST_F(BundleTest, PackerPlansFoldersAndListsAndRefusesBadOnes) {
    writeText(src + "/tree/ui/icons/a.txt", "a");
    writeText(src + "/tree/ui/icons/b.png.bytes", "b");
    writeText(src + "/tree/ui/c.txt", "c");
    auto plan = pack::planFolder(src + "/tree");
    ASSERT_EQ(plan.bundles.size(), 2u);
    EXPECT_EQ(plan.bundles[0].name, "ui.asset");
    EXPECT_EQ(plan.bundles[1].name, "ui/icons.asset");
    EXPECT_EQ(plan.bundles[1].assets[1].name, "b.png");
    std::string manifest = pack::buildManifestBundle(plan, "Android");
    auto mb = AssetBundle::loadFromMemory(AssetBundle::Bytes(manifest.begin(), manifest.end()));
    EXPECT_EQ(mb->name(), "Android");
    EXPECT_TRUE(mb->loadAsset<BundleManifest>(pack::ManifestAssetName)->contains("ui/icons.asset"));

    writeText(src + "/tree/top.txt", "x");
    EXPECT_THROW(pack::planFolder(src + "/tree"), BundleError) << "a file outside any bundle folder";
    const char* bad[] = {"file a.txt\n", "bundle a\nfile\n", "bundle a\nfile x as\n", "bundle a\nwhat x\n",
                         "bundle a\nbundle a\n", "bundle a\ndepends b\n", "bundle a\ndepends a\n"};
    for (const char* text : bad) {
        writeText(src + "/bad.txt", text);
        EXPECT_THROW(pack::validate(pack::planList(src + "/bad.txt")), BundleError) << text;
    }
}

} // namespace

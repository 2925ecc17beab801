// The bundle container: every asset kind through the packer and back, every
// way of opening, async loads, unloading, and damaged or truncated files;
// templates that name other assets of their bundle; the Lua names.
#include "BundleTestUtil.h"

#include "engine/async/Routine.h"
#include "engine/bundle/AssetBundle.h"
#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleManifest.h"
#include "engine/bundle/BundlePacker.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace bundle_test;

namespace {
// A component whose fields name assets: a sprite and another template.
class AssetHolder : public Component {
public:
    // Shared pointers, so a component keeps the assets it names alive.
    std::shared_ptr<Sprite> sprite;
    // A template held by a component of a template makes a self-reference possible, which the
    // "loop" template below uses.
    std::shared_ptr<ObjectTemplate> next;
};
} // namespace

// These strings are the type and field names that the template JSON in this suite uses. Renaming
// one here means renaming it there too.
VESK_SERIALIZED_COMPONENT(AssetHolder, "Tests.AssetHolder") {
    fields.add("sprite", &AssetHolder::sprite).add("next", &AssetHolder::next);
}

namespace {

// The bundle holds both a texture and a sprite called "hero", so the reference gives the kind it
// wants.
const char* const PanelTemplate = R"({"version": 1, "root": {"name": "Panel", "components": [
    {"type": "Tests.AssetHolder", "fields": {"sprite": {"asset": "hero", "kind": "Sprite"}}}]}})";

// The kind of a loaded asset by its type.
std::string kindOf(const std::shared_ptr<Object>& a) {
    // A null pointer fails each cast and ends as "?", so a missing asset shows up as a wrong kind
    // and not as a crash.
    if (std::dynamic_pointer_cast<Texture2D>(a)) return AssetKind<Texture2D>::name;
    if (std::dynamic_pointer_cast<Sprite>(a)) return AssetKind<Sprite>::name;
    if (std::dynamic_pointer_cast<Material>(a)) return AssetKind<Material>::name;
    if (std::dynamic_pointer_cast<AudioClip>(a)) return AssetKind<AudioClip>::name;
    if (std::dynamic_pointer_cast<ObjectTemplate>(a)) return AssetKind<ObjectTemplate>::name;
    if (std::dynamic_pointer_cast<TextAsset>(a)) return AssetKind<TextAsset>::name;
    if (std::dynamic_pointer_cast<BundleManifest>(a)) return AssetKind<BundleManifest>::name;
    return "?";
}

// Writes one source file per asset, packs them into a bundle before each test, and keeps the
// result both as a file and as bytes in memory for the tests that cut, damage or prefix it.
class BundleTest : public vesk::testing::EngineTest {
protected:
    void SetUp() override {
        src = m_dir.file("src");
        makePng(src + "/ui/hero.png", 8, 4);
        // The rectangle starts at (2, 1) and is 4 by 2, so it lies inside the 8 by 4 picture, and
        // its four numbers are read back one by one.
        writeText(src + "/ui/hero.sprite", R"({"texture":"hero","rect":[2,1,4,2],"pivot":[0,1]})");
        // _MainTex names a texture of this bundle and _Mask one that is not in it, so both
        // outcomes of the lookup can be checked. The color leaves out its alpha.
        writeText(
            src + "/ui/glow.mat",
            R"({"shader":"UI/Glow","floats":{"_Power":2.5,"_Alpha":0.5},"colors":{"_Color":[1,0,0.5]},"textures":{"_MainTex":"hero","_Mask":"elsewhere"}})");
        makeWav(src + "/ui/click.wav", 2, 22050, 11025);
        writeText(src + "/ui/panel.prefab", PanelTemplate);
        writeText(src + "/ui/strings.txt", "hello\nworld");
        // The explicit length is needed: the first byte is zero, and a plain C string would end
        // there and leave the file empty.
        writeText(src + "/ui/blob.bytes", std::string("\0\1\2\xff", 4));
        // An asset takes its file's name without folder and extension, unless "as" gives another,
        // as for "raw". The order of the lines becomes the order of the assets in the bundle,
        // which later checks rely on.
        writeText(src + "/list.txt", "bundle ui.asset\n"
                                     "file ui/hero.png\nfile ui/hero.sprite\nfile ui/glow.mat\nfile ui/click.wav\n"
                                     "file ui/panel.prefab\nfile ui/strings.txt\nfile ui/blob.bytes as raw\n");
        auto plan = pack::planList(src + "/list.txt");
        // Planning and checking are separate steps; validate() throws if the plan must not be
        // built.
        pack::validate(plan);
        bytes = pack::buildBundle(plan.bundles[0]);
        path = m_dir.file("ui.asset");
        writeText(path, bytes);
    }
    // Ticks with no time passing until the task is done, then hands out its result. For a faulted
    // task result() throws, so a test that expects a failure uses pump() and looks at the task
    // itself.
    template <typename T>
    T await(async::Task<T> t) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(pumpUntil([this] { tick(0); }, [&] { return t.isDone(); }));
        return t.result();
    }
    void pump(const std::function<bool()>& pred) {
        // A failed ASSERT leaves only this function; the calling test carries on.
        ASSERT_TRUE(pumpUntil([this] { tick(0); }, pred));
    }

    std::string src, bytes, path;
};

// Asks the same questions of a bundle however it was opened, so a way of opening that changed any
// answer would fail. It looks assets up by name and kind, then compares pointers to see which
// objects are shared.
void checkAllKinds(AssetBundle& b) {
    EXPECT_EQ(b.name(), "ui.asset");
    // "hero" appears twice since the list has one entry per asset, not per distinct name.
    EXPECT_EQ(b.allAssetNames(),
              (std::vector<std::string>{"hero", "hero", "glow", "click", "panel", "strings", "raw"}));

    auto tex = b.loadAsset<Texture2D>("hero", AssetKind<Texture2D>::name);
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name(), "hero");
    EXPECT_EQ(tex->width(), 8);
    EXPECT_EQ(tex->height(), 4);
    // Row 0 is the image's bottom row: the PNG's row 3 (its last).
    EXPECT_EQ(tex->getPixel32(5, 0), (Color32{5, 3, 6, 255}));
    // The top row of the image, PNG row 0, is row 3 here, so the flip is checked at both ends.
    EXPECT_EQ(tex->getPixel32(5, 3), (Color32{5, 0, 5, 255}));

    auto sprite = b.loadAsset<Sprite>("hero", AssetKind<Sprite>::name);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name(), "hero");
    EXPECT_EQ(sprite->texture(), tex) << "a sprite shares the bundle's texture object";
    EXPECT_EQ(sprite->rect().x, 2);
    EXPECT_EQ(sprite->rect().y, 1);
    EXPECT_EQ(sprite->rect().width, 4);
    EXPECT_EQ(sprite->rect().height, 2);
    EXPECT_EQ(sprite->pivot(), glm::vec2(0, 1));
    EXPECT_EQ(kindOf(b.loadAsset("hero")), "Texture2D") << "the first of a shared name in bundle order";

    auto mat = b.loadAsset<Material>("glow");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->name(), "glow");
    EXPECT_EQ(mat->shaderName(), "UI/Glow");
    EXPECT_FLOAT_EQ(mat->getFloat("_Power"), 2.5f);
    // The file gives three numbers, and the missing alpha reads as 1.
    EXPECT_EQ(mat->getColor("_Color"), Color(1, 0, 0.5, 1));
    EXPECT_EQ(mat->getTexture("_MainTex"), tex);
    // A texture missing from the bundle does not stop the material from loading: the object is
    // null, but the name is kept.
    EXPECT_EQ(mat->getTexture("_Mask"), nullptr);
    EXPECT_EQ(mat->getTextureName("_Mask"), "elsewhere");
    ASSERT_EQ(mat->floats().size(), 2u);
    EXPECT_EQ(mat->floats()[0].first, "_Power") << "properties keep their order";
    EXPECT_EQ(mat->textureNames(), (std::vector<std::string>{"_MainTex", "_Mask"}));
    Material copy(*mat);
    copy.setFloat("_Power", 9);
    EXPECT_NE(copy.instanceId(), mat->instanceId());
    EXPECT_FLOAT_EQ(mat->getFloat("_Power"), 2.5f) << "a copy is its own material";
    // Copying duplicates the property values but shares the texture objects: the float set above
    // leaves the first material alone, while both point to one texture.
    EXPECT_EQ(copy.getTexture("_MainTex"), tex);

    auto clip = b.loadAsset<AudioClip>("click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->samples(), 11025);
    // 11025 samples at 22050 a second are half a second; the two channels do not double the count.
    EXPECT_FLOAT_EQ(clip->length(), 0.5f);

    auto tmpl = b.loadAsset<ObjectTemplate>("panel");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->name(), "panel");
    EXPECT_EQ(tmpl->rootName(), "Panel");
    EXPECT_EQ(tmpl->objectCount(), 1u);
    EXPECT_EQ(b.loadAsset<TextAsset>("strings")->text(), "hello\nworld");
    // The zero byte and 255 come through unchanged, so the data is handled by length and not as
    // text.
    EXPECT_EQ(b.loadAsset<TextAsset>("raw")->bytes(), (std::vector<std::uint8_t>{0, 1, 2, 255}));
    EXPECT_EQ(b.loadAsset("missing"), nullptr);
    EXPECT_EQ(b.loadAsset("hero"), b.loadAsset("hero")) << "one object per asset while alive";
}

// Each block has its own scope, so one bundle is released before the next way of opening the same
// data is tried.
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
        // 37 bytes of filler stand before the bundle, so positions inside it have to be counted
        // from the offset and not from the start of the file.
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
    auto sprite = await(b->loadAssetAsync("hero", AssetKind<Sprite>::name));
    EXPECT_EQ(kindOf(sprite), "Sprite");
    // An unknown name is an answer, not an error: the task succeeds with null.
    EXPECT_EQ(await(b->loadAssetAsync("nothing")), nullptr);
    auto all = await(b->loadAllAssetsAsync());
    std::vector<std::string> kinds;
    for (auto& a : all) kinds.push_back(kindOf(a));
    EXPECT_EQ(kinds, (std::vector<std::string>{"Texture2D", "Sprite", "Material", "AudioClip", "ObjectTemplate",
                                               "TextAsset", "TextAsset"}));
    // The sprite from the earlier load is still held here, so loading everything has to give back
    // that same object and not a second copy.
    EXPECT_EQ(all[1], sprite);

    auto m = await(AssetBundle::loadFromMemoryAsync(AssetBundle::Bytes(bytes.begin(), bytes.end())));
    EXPECT_EQ(m->allAssetNames().size(), 7u);
    auto s = await(AssetBundle::loadFromStreamAsync(std::make_shared<FileReadStream>(path)));
    EXPECT_EQ(s->loadAsset<TextAsset>("strings")->text(), "hello\nworld");
    // Starting the load of a missing file does not throw; the error waits in the task and comes
    // out of result().
    auto bad = AssetBundle::loadFromFileAsync(m_dir.file("none.asset"));
    pump([&] { return bad.isDone(); });
    EXPECT_TRUE(bad.isFaulted());
    EXPECT_THROW(bad.result(), BundleError);
}

TEST_F(BundleTest, UnloadWithAndWithoutTheLoadedAssets) {
    auto stream = std::make_shared<FileReadStream>(path);
    auto b = AssetBundle::loadFromStream(stream);
    auto tex = b->loadAsset("hero");
    // The Ref follows the object's destroyed state and not the shared pointer. So it can turn
    // false after unload(true) even though a shared pointer to the object is still held.
    Ref<Object> ref(tex);
    b->unload(false);
    EXPECT_FALSE(b->isLoaded());
    EXPECT_FALSE(stream->isOpen()) << "the stream closes with the bundle";
    // The cut is between the bundle and its assets: the loaded texture lives on, but further loads
    // throw.
    EXPECT_TRUE(ref) << "unload(false) keeps loaded assets";
    EXPECT_THROW(b->loadAsset("strings"), BundleError);

    auto c = AssetBundle::loadFromFile(path);
    auto t2 = c->loadAsset("hero");
    Ref<Object> ref2(t2);
    // This load is still under way when the bundle is unloaded. Timing decides whether it succeeds
    // or fails, so both endings are accepted, and a failure must be a BundleError.
    auto pending = c->loadAllAssetsAsync();
    c->unload(true);
    EXPECT_FALSE(ref2) << "unload(true) destroys loaded assets";
    pump([&] { return pending.isDone(); });
    if (pending.isSucceeded())
        for (auto& a : pending.result()) EXPECT_TRUE(a->isDestroyed() || a) << "no half asset";
    else EXPECT_THROW(pending.result(), BundleError);
    c->unload(true); // twice is harmless
}

// Every cut of the file and a flipped byte anywhere fail with BundleError,
// never a crash, never half an asset.
TEST_F(BundleTest, DamagedAndTruncatedBundlesFailClearly) {
    // Each length below 200 is tried, then every 97th, which covers the start closely without
    // opening the bundle once per byte.
    for (std::size_t cut = 0; cut < bytes.size(); cut += (cut < 200 ? 1 : 97)) {
        std::string part = bytes.substr(0, cut);
        SCOPED_TRACE("cut at " + std::to_string(cut));
        try {
            // A missing tail has to be noticed on opening, not at the first load of an asset that
            // lies in it.
            auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(part.begin(), part.end()));
            ADD_FAILURE() << "opened a truncated bundle";
        } catch (const BundleError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
    // The header size splits the outcomes: damage before this position must stop the bundle from
    // opening, damage after it must let it open and fail when the asset is loaded.
    const std::size_t header = bundle_format::headerSize(bytes.data(), bytes.size());
    for (std::size_t at = 0; at < bytes.size(); at += (at < header ? 1 : 53)) {
        std::string bad = bytes;
        // XOR with one bit always changes the byte, whatever its value was.
        bad[at] = static_cast<char>(bad[at] ^ 0x40);
        SCOPED_TRACE("flip at " + std::to_string(at));
        try {
            auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(bad.begin(), bad.end()));
            EXPECT_GE(at, header) << "a damaged header must not open";
            // EXPECT_THROW swallows the error from loading, so the catch below sees only errors
            // from opening, and there the flip must lie inside the header.
            EXPECT_THROW(b->loadAllAssets(), BundleError) << "a damaged asset fails its checksum";
        } catch (const BundleError&) {
            EXPECT_LT(at, header);
        }
    }
    std::string shortFile = m_dir.file("short.asset");
    writeText(shortFile, bytes.substr(0, bytes.size() - 1));
    EXPECT_THROW(AssetBundle::loadFromFile(shortFile), BundleError);
    // The offset points one byte past the end of the file.
    EXPECT_THROW(AssetBundle::loadFromFile(path, bytes.size() + 1), BundleError);
    writeText(shortFile, "");
    EXPECT_THROW(AssetBundle::loadFromFile(shortFile), BundleError);
}

TEST_F(BundleTest, BadSourcesOfAKindFailToDecode) {
    // Property values nested far deeper than any material (found by fuzzing:
    // they were copied recursively until the stack ran out).
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The nesting is tried in two places: as the whole value of a float, and as the third part of
    // a color whose first two parts are fine.
    const std::string deepFloat = "{\"floats\":{\"_P\":" + deep + "}}";
    const std::string deepColor = "{\"colors\":{\"_C\":[1,2," + deep + "]}}";
    // The bundle around each of these is well formed, so it opens, and the error has to come from
    // the decoder of the kind, or from there being no loader for "NoSuchKind".
    const std::pair<const char*, std::string> cases[] = {
        {"Texture2D", "\x89PNG\r\n\x1a\nnot really"},
        {"Sprite", "{\"texture\":\"nowhere\"}"},
        {"Material", "[1,2]"},
        {"Material", deepFloat},
        {"Material", deepColor},
        {"AudioClip", "RIFF....WAVEjunk"},
        {"ObjectTemplate", "{\"root\":\"Panel\"}"},
        {"NoSuchKind", "x"},
    };
    for (const auto& [kind, data] : cases) {
        bundle_format::Writer w("bad.asset");
        w.add("a", kind, data);
        std::string b = w.finish();
        auto bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
        EXPECT_THROW(bundle->loadAsset("a"), BundleError) << kind;
    }
    // A picture too large to decode safely (more than 16384 pixels a side).
    makePng(m_dir.file("wide.png"), 16385, 1);
    {
        // One pixel more than the limit on one side, while the height of 1 keeps the picture
        // small.
        bundle_format::Writer w("wide.asset");
        w.add("a", "Texture2D", readText(m_dir.file("wide.png")));
        std::string b = w.finish();
        auto bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
        // Caught by hand and not with EXPECT_THROW, since the message matters too: it has to name
        // the limit.
        try {
            bundle->loadAsset("a");
            ADD_FAILURE() << "decoded";
        } catch (const BundleError& e) {
            EXPECT_NE(std::string(e.what()).find("larger than 16384"), std::string::npos) << e.what();
        }
    }
    bundle_format::Writer w("x");
    w.add("a", "TextAsset", "1");
    // The writer's key is name and kind together: "a" is refused as a second TextAsset but
    // accepted below as a Sprite. The refused call leaves the writer usable.
    EXPECT_THROW(w.add("a", "TextAsset", "2"), BundleError) << "one asset per name and kind";
    w.add("a", "Sprite", "{}");
}

TEST_F(BundleTest, LoadersAreRegisteredByKindName) {
    // A kind known only to this test. The prefix in its text tells which of the two loaders below
    // made the object.
    struct Note : Object {
        Note(std::string n, std::string t) : Object(std::move(n)), text(std::move(t)) {}
        std::string text;
    };
    AssetLoaders::registerLoader("Note",
                                 [](AssetLoadContext& c) { return std::make_shared<Note>(c.name, "note:" + c.data); },
                                 {".Note"});
    // Replaces the built-in loader without passing extensions; those registered for the kind must
    // stay, as the check on panel.prefab shows.
    AssetLoaders::registerLoader(AssetKind<ObjectTemplate>::name, [](AssetLoadContext& c) {
        return std::make_shared<Note>(c.name, "template:" + c.data);
    });
    // Registered as ".Note" and found as "memo.note", so letter case does not count.
    EXPECT_EQ(AssetLoaders::kindForFile("memo.note"), "Note") << "a kind brings its extensions";
    EXPECT_EQ(AssetLoaders::kindForFile("ui/panel.prefab"), "ObjectTemplate") << "a replaced loader keeps them";
    bundle_format::Writer w("n.asset");
    w.add("a", "Note", "x");
    w.add("p", AssetKind<ObjectTemplate>::name, "y");
    std::string b = w.finish();
    auto bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(bundle->loadAsset("a"))->text, "note:x");
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(bundle->loadAsset("p"))->text, "template:y");
    // The registry is shared state that outlives this test, so the built-in loaders have to be put
    // back before other tests load templates.
    AssetLoaders::restoreBuiltIns();
    bundle_format::Writer w2("t.asset");
    w2.add("p", AssetKind<ObjectTemplate>::name, R"({"version": 1, "root": {"name": "P"}})");
    b = w2.finish();
    bundle = AssetBundle::loadFromMemory(AssetBundle::Bytes(b.begin(), b.end()));
    EXPECT_EQ(bundle->loadAsset<ObjectTemplate>("p")->rootName(), "P") << "the template reader is back";
    EXPECT_EQ(AssetLoaders::kindForFile("a/b.PNG"), "Texture2D");
    // The dot belongs to the folder and not to the file, so this name has no extension and falls
    // back to TextAsset.
    EXPECT_EQ(AssetLoaders::kindForFile("a.b/c"), "TextAsset");
    EXPECT_EQ(AssetLoaders::kindForFile("ui/config.json"), "TextAsset");
    EXPECT_EQ(AssetLoaders::kindForFile("ui/hero.sprite"), "Sprite");
    // A kind may list an extension without owning it: Sprite names .png, yet kindForFile gives
    // Texture2D for such a file.
    EXPECT_EQ(AssetLoaders::extensions("Sprite"), (std::vector<std::string>{".sprite", ".png"}));
}

TEST_F(BundleTest, ManifestAnswersAllDependenciesInAStableOrder) {
    // d -> b, c; b -> a; c -> a (a diamond); e -> e2 -> e (a cycle).
    std::vector<BundleManifest::Record> recs{{"a", {}},     {"b", {"a"}},  {"c", {"a"}},    {"d", {"b", "c"}},
                                             {"e", {"e2"}}, {"e2", {"e"}}, {"chain", {"d"}}};
    // Written to JSON and parsed again, so the answers below also cover that round trip.
    auto m = BundleManifest::parse("Android", BundleManifest::toJson(recs));
    // The walk goes depth first and lists a bundle when it is first reached: b, then its own a,
    // then c. When c leads to a again, nothing is added.
    EXPECT_EQ(m->allDependencies("d"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(m->allDependencies("chain"), (std::vector<std::string>{"d", "b", "a", "c"}));
    EXPECT_EQ(m->allDependencies("a"), std::vector<std::string>{});
    // The cycle leads back to e, but the bundle asked about is not among its own dependencies.
    EXPECT_EQ(m->allDependencies("e"), std::vector<std::string>{"e2"});
    // An unknown name gives an empty list, just like a bundle without dependencies; it does not
    // throw.
    EXPECT_EQ(m->allDependencies("unknown"), std::vector<std::string>{});
    EXPECT_EQ(m->directDependencies("d"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(m->allBundles().size(), 7u);
    EXPECT_THROW(BundleManifest::parse("x", "{\"bundles\":3}"), std::runtime_error);
}

TEST_F(BundleTest, ManifestWalksALongChainWithoutRecursion) {
    // b0 -> b1 -> ... -> b(n-1), listed last first so that a lookup from the
    // front of the list is slow; the walk must neither recurse per link nor
    // lose the order.
    constexpr int n = 150000;
    std::vector<BundleManifest::Record> recs;
    recs.reserve(n);
    for (int i = n - 1; i >= 0; --i) {
        BundleManifest::Record r{"b" + std::to_string(i), {}};
        // The last link, b149999, has nothing to point to and ends the chain.
        if (i + 1 < n) r.dependencies.push_back("b" + std::to_string(i + 1));
        recs.push_back(std::move(r));
    }
    BundleManifest m("Android", std::move(recs));
    auto deps = m.allDependencies("b0");
    // One less than the number of bundles, because b0 itself is left out.
    ASSERT_EQ(deps.size(), static_cast<std::size_t>(n - 1));
    EXPECT_EQ(deps.front(), "b1");
    // Entry i is bundle i + 1, so entry 4999 is b5000; a spot in the middle shows that the order
    // holds between the two ends.
    EXPECT_EQ(deps[4999], "b5000");
    EXPECT_EQ(deps.back(), "b149999");
    EXPECT_EQ(m.allDependencies("b149998"), std::vector<std::string>{"b149999"});
}

TEST_F(BundleTest, PackerPlansFoldersAndListsAndRefusesBadOnes) {
    writeText(src + "/tree/ui/icons/a.txt", "a");
    writeText(src + "/tree/ui/icons/b.png.bytes", "b");
    writeText(src + "/tree/ui/c.txt", "c");
    auto plan = pack::planFolder(src + "/tree");
    // A folder inside a bundle folder becomes a bundle of its own: ui.asset gets only c.txt, and
    // the two files in icons go to ui/icons.asset.
    ASSERT_EQ(plan.bundles.size(), 2u);
    EXPECT_EQ(plan.bundles[0].name, "ui.asset");
    EXPECT_EQ(plan.bundles[1].name, "ui/icons.asset");
    // Only the last extension is removed, so b.png.bytes keeps its .png as part of the asset's
    // name.
    EXPECT_EQ(plan.bundles[1].assets[1].name, "b.png");
    // The manifest travels as an asset in a bundle of its own, opened like any other and named
    // after the platform passed in.
    std::string manifest = pack::buildManifestBundle(plan, "Android");
    auto mb = AssetBundle::loadFromMemory(AssetBundle::Bytes(manifest.begin(), manifest.end()));
    EXPECT_EQ(mb->name(), "Android");
    EXPECT_TRUE(mb->loadAsset<BundleManifest>(pack::ManifestAssetName)->contains("ui/icons.asset"));

    // This file lies directly in the root, where no folder gives it a bundle name.
    writeText(src + "/tree/top.txt", "x");
    EXPECT_THROW(pack::planFolder(src + "/tree"), BundleError) << "a file outside any bundle folder";
    // The first entries break the grammar (no bundle yet, a missing operand, an unknown word); the
    // next repeat a bundle, depend on one that is not listed, or depend on the bundle itself.
    const char* bad[] = {"file a.txt\n", "bundle a\nfile\n", "bundle a\nfile x as\n", "bundle a\nwhat x\n",
                         "bundle a\nbundle a\n", "bundle a\ndepends b\n", "bundle a\ndepends a\n",
                         // Names that would leave the output folder once used as paths.
                         "bundle ../a\n", "bundle ui/../../a\n", "bundle ui/..\n", "bundle /etc/a\n",
                         "bundle ui\\..\\a\n", "bundle C:a\n",
                         // Dependency cycles, of two and of three bundles.
                         "bundle a\ndepends b\nbundle b\ndepends a\n",
                         "bundle a\ndepends b\nbundle b\ndepends c\nbundle c\ndepends a\n"};
    for (const char* text : bad) {
        writeText(src + "/bad.txt", text);
        // Planning and validating stand in one expression, so the test does not care which of the
        // two refuses the list.
        EXPECT_THROW(pack::validate(pack::planList(src + "/bad.txt")), BundleError) << text;
    }
    // Dots inside a name, a diamond and a long chain are fine.
    writeText(src + "/good.txt", "bundle ui/..a/b..\nbundle d\ndepends b c\nbundle b\ndepends a\nbundle c\ndepends a\n"
                                 "bundle a\ndepends ui/..a/b..\n");
    // In "ui/..a/b.." no path part is exactly "..", so the name stays inside the output folder.
    // The diamond reaches a twice without being a cycle.
    EXPECT_NO_THROW(pack::validate(pack::planList(src + "/good.txt")));
}

TEST_F(BundleTest, TemplatesFindTheirAssetsInTheSameBundle) {
    bundle_format::Writer w("t.asset");
    w.add("hero", "Texture2D", readText(src + "/ui/hero.png"));
    w.add("hero", "Sprite", readText(src + "/ui/hero.sprite"));
    w.add("panel", "ObjectTemplate", PanelTemplate);
    // This template names itself as its next one, so finishing it would need the finished
    // template. The loader has to notice this and not go round without end.
    w.add("loop", "ObjectTemplate", R"({"version": 1, "root": {"name": "Loop", "components": [
        {"type": "Tests.AssetHolder", "fields": {"next": {"asset": "loop"}}}]}})");
    // No kind is given in this reference; the error expected below still says Sprite, so the kind
    // comes from the type of the field.
    w.add("lost", "ObjectTemplate", R"({"version": 1, "root": {"name": "Lost", "components": [
        {"type": "Tests.AssetHolder", "fields": {"sprite": {"asset": "nowhere"}}}]}})");
    std::string bytes = w.finish();
    auto b = AssetBundle::loadFromMemory(AssetBundle::Bytes(bytes.begin(), bytes.end()));

    // Read on a worker, instantiated on the main thread.
    auto tmpl = std::dynamic_pointer_cast<ObjectTemplate>(await(b->loadAssetAsync("panel")));
    ASSERT_TRUE(tmpl);
    SceneObject* panel = tmpl->instantiate();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Panel(Clone)");
    // Pointers are compared: instantiating must use the object the bundle hands out, not decode
    // the sprite a second time.
    EXPECT_EQ(panel->getComponent<AssetHolder>()->sprite, b->loadAsset<Sprite>("hero", "Sprite"))
        << "the bundle's own sprite object";

    // Returns the message so that its wording can be checked. The fallback text contains neither
    // expected phrase, so a load that wrongly succeeds fails the check.
    auto errorOf = [&](const std::string& name) {
        try {
            b->loadAsset(name);
        } catch (const BundleError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_NE(errorOf("loop").find("refers to itself"), std::string::npos) << errorOf("loop");
    EXPECT_NE(errorOf("lost").find("asset \"nowhere\" of kind Sprite not found"), std::string::npos) << errorOf("lost");
}

TEST_F(BundleTest, ScriptsSeeBundlesAndAssetsUnderEngine) {
    lua::State lua;
    lua.applyBindings();
    auto bundle = AssetBundle::loadFromFile(path); // scripts hold engine objects weakly
    lua.setGlobal("bundle", bundle);
    // A failed assert in the script arrives here as a LuaError. Catching it reports the script's
    // message as a test failure and lets the last check still run.
    try {
        // In a raw string C++ leaves \n alone, so Lua turns it into a line break itself: 5 + 1 + 5
        // characters make the 11 bytes tested.
        lua.run(R"(
            assert(Engine.AssetBundle and Engine.TextAsset and Engine.AudioClip and Engine.ObjectTemplate)
            assert(Engine.Texture2D and Engine.Sprite and Engine.Material and engine == nil)
            assert(bundle.name == "ui.asset" and bundle.isLoaded and bundle:Contains("glow"))
            assert(#bundle:GetAllAssetNames() == 7)
            local s = bundle:LoadAsset("strings")
            assert(s.name == "strings" and s.text == "hello\nworld" and #s.bytes == 11)
            local t = bundle:LoadAsset("hero")
            assert(t.name == "hero" and t.width == 8 and t.height == 4)
            local m = bundle:LoadAsset("glow")
            assert(m.name == "glow" and m.shaderName == "UI/Glow" and m:GetFloat("_Power") == 2.5 and m:HasProperty("_Mask"))
            local c = bundle:LoadAsset("click")
            assert(c.name == "click" and c.channels == 2 and c.frequency == 22050 and c.length == 0.5)
            local p = bundle:LoadAsset("panel")
            assert(p.name == "panel" and p.rootName == "Panel")
            bundle:Unload(false)
        )",
                "bundle");
    } catch (const lua::LuaError& e) {
        ADD_FAILURE() << e.what();
    }
    // The script's last call was Unload, so this shows that it acted on the C++ bundle itself.
    EXPECT_FALSE(bundle->isLoaded());
}

} // namespace

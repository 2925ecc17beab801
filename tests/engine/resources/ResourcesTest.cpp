// The built-in resources folder: names without extension, kinds by file
// extension through the asset loaders, loaded assets kept, templates with
// the pictures they show, assets found beside the file that names them, and
// names that would leave the folder.
#include "support/engine/EngineFixture.h"

#include "engine/bundle/AssetLoaders.h"
#include "engine/bundle/BundleFormat.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Png.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace engine;

namespace {
// A component naming another template.
class TemplateHolder : public Component {
public:
    // A shared pointer to another template lets one prefab name a second one in its JSON, or name
    // itself, as Loop.prefab does further down.
    std::shared_ptr<ObjectTemplate> next;
};
} // namespace

// The string is the "type" a prefab writes to get this component, and "next" is its field key
// there. Both must match the JSON in Loop.prefab, or that test would fail for another reason than
// the loop.
VESK_SERIALIZED_COMPONENT(TemplateHolder, "Tests.TemplateHolder") { fields.add("next", &TemplateHolder::next); }

namespace {

// ASSERT_TRUE needs a function returning void and leaves only put, not the calling test. After a
// failed write the test is marked as failed but still runs on without the file.
void put(const std::string& path, const std::string& data) { ASSERT_TRUE(writeFileAtomic(path, data)); }

// A w x h PNG made by libpng: pixel (x, y) of the file is (x, y, 0, 255 - x).
std::string pngOf(int w, int h) {
    std::vector<std::uint8_t> rgba;
    // Rows outside, columns inside, four bytes a pixel: for w 2 and h 1 the bytes are 0, 0, 0,
    // 255, then 1, 0, 0, 254. The cast to a byte wraps beyond 255, so the formula holds for small
    // pictures only.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v : {x, y, 0, 255 - x}) rgba.push_back(static_cast<std::uint8_t>(v));
    auto png = encodePng(w, h, 4, rgba.data());
    // The iterator pair copies each byte, zeros included; building the string from a C string
    // pointer would cut the picture at its first zero byte.
    return {png.begin(), png.end()};
}

class ResourcesTest : public vesk::testing::EngineTest {
protected:
    // Gives the message of a BundleError as text that can be searched. A load that returns null
    // without throwing also yields "(no error)", and an exception of another type passes through
    // to the test.
    std::string errorOf(const std::string& name, const std::string& kind = {}) {
        try {
            Resources::load(name, kind);
        } catch (const BundleError& e) {
            return e.what();
        }
        return "(no error)";
    }
};

TEST_F(ResourcesTest, TextAssetsByNameAndTemplatesByPath) {
    const std::string root = m_dir.file("res");
    put(root + "/appConfig.txt", "eyJhIjoxfQ==");
    put(root + "/channel.bytes", "ch");
    put(root + "/localres.bytes", "strings");
    put(root + "/Marigold.patch.bytes", "patch");
    put(root + "/Prefabs/UI/Notice.prefab", R"({"version": 1, "root": {"name": "Notice"}})");
    put(root + "/Prefabs/UI/Notice.png", pngOf(2, 2));
    Resources::setRoot(root);
    EXPECT_EQ(Resources::root(), root);

    // The text comes back exactly as stored; nothing on the way decodes it.
    EXPECT_EQ(Resources::loadText("appConfig")->text(), "eyJhIjoxfQ==");
    EXPECT_EQ(Resources::loadText("channel")->text(), "ch");
    EXPECT_EQ(Resources::loadText("localres")->name(), "localres");
    EXPECT_EQ(Resources::loadText("Marigold.patch")->text(), "patch") << "only the last extension goes";
    // Notice.prefab and Notice.png share one name, so the kind asked for decides which file is
    // read.
    auto tmpl = Resources::load<ObjectTemplate>("Prefabs/UI/Notice");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->rootName(), "Notice");
    EXPECT_EQ(tmpl->name(), "Prefabs/UI/Notice");
    // The typed load and loadTemplate give the same pointer, so both draw on the same kept assets.
    EXPECT_EQ(Resources::loadTemplate("Prefabs/UI/Notice"), tmpl) << "kept";
    auto tex = Resources::load<Texture2D>("Prefabs/UI/Notice");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width(), 2);
    // With no kind given, file names decide: "Notice.png" sorts before "Notice.prefab", since 'n'
    // comes before 'r'. The texture comes back, not the template.
    EXPECT_EQ(Resources::load("Prefabs/UI/Notice"), tex) << "the first file by name; kept";
    EXPECT_EQ(Resources::load("missing"), nullptr);
    EXPECT_EQ(Resources::loadText("Prefabs/UI/Notice"), nullptr) << "no text asset of that name";
    EXPECT_EQ(Resources::pathOf("Prefabs/UI/Notice", "ObjectTemplate"), root + "/Prefabs/UI/Notice.prefab");

    Resources::unloadAll();
    EXPECT_NE(Resources::loadText("appConfig"), nullptr);
    // The old texture is still held by tex, so the one read again cannot get its address, and
    // differing pointers do prove a second read.
    EXPECT_NE(Resources::load<Texture2D>("Prefabs/UI/Notice"), tex) << "read again after unloadAll";
    put(m_dir.file("other/appConfig.txt"), "other");
    // Both folders hold an "appConfig" and unloadAll is not called in between, so an asset kept
    // from the first folder would show up here as the wrong text.
    Resources::setRoot(m_dir.file("other"));
    EXPECT_EQ(Resources::loadText("appConfig")->text(), "other") << "another folder, its own assets";
    // The two misses above returned null without logging an error: an absent name is an ordinary
    // answer.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
}

TEST_F(ResourcesTest, NamesLeavingTheFolderFindNothing) {
    const std::string root = m_dir.file("res");
    put(root + "/appConfig.txt", "x");
    put(root + "/Prefabs/UI/Notice.prefab", R"({"version": 1, "root": {"name": "Notice"}})");
    // These two files really exist beside the folder. A null for "../secret" or "../Secret/X"
    // therefore comes from the refusal, not from a file that is absent.
    put(m_dir.file("secret.txt"), "outside");
    put(m_dir.file("Secret/X.prefab"), R"({"version": 1, "root": {"name": "X"}})");
    Resources::setRoot(root);
    // Some of these names step out of the folder, while others, such as "./appConfig" and
    // "Prefabs//UI/Notice", would lead to files inside it. They are refused for their spelling:
    // dot steps, doubled, leading or trailing slashes, backslashes and the empty name.
    const char* names[] = {"../secret",   "Prefabs/../../secret", "/etc/passwd",        "Prefabs\\UI\\Notice", "",
                           "./appConfig", "Prefabs//UI/Notice",   "Prefabs/UI/Notice/", "../Secret/X"};
    for (const char* name : names) {
        EXPECT_FALSE(Resources::isSafePath(name)) << name;
        EXPECT_EQ(Resources::load(name), nullptr) << name;
        EXPECT_EQ(Resources::loadTemplate(name), nullptr) << name;
    }
    // Nine names, each refused once by load and once by loadTemplate, make 18 entries. isSafePath
    // must stay silent, or the count would be higher.
    EXPECT_EQ(m_log->count(LogLevel::Error, "refused the path"), 2 * static_cast<int>(std::size(names)));
    EXPECT_TRUE(Resources::isSafePath("Prefabs/UI/Notice"));

    Resources::reset();
    EXPECT_EQ(Resources::root(), Application::streamingAssetsPath() + "/Resources") << "the default folder";
    EXPECT_EQ(Resources::loadText("appConfig"), nullptr) << "which has none";
}

TEST_F(ResourcesTest, AFileThatDoesNotLoadFails) {
    const std::string root = Resources::root();
    put(root + "/broken.png", "not a png");
    put(root + "/Prefabs/Broken.prefab", "{\"version\": 1");
    EXPECT_THROW(Resources::load("broken"), BundleError);
    EXPECT_THROW(Resources::load<ObjectTemplate>("Prefabs/Broken"), BundleError);
    // Same file, other contract: load throws to its caller, loadTemplate turns the failure into
    // null and a log entry. The count of 1 below also shows that the throwing load logged nothing
    // of the kind.
    EXPECT_EQ(Resources::loadTemplate("Prefabs/Broken"), nullptr) << "templates log instead";
    EXPECT_EQ(m_log->count(LogLevel::Error, "not valid JSON"), 1);
    // broken.png exists under this name and would throw if decoded, so null shows that the unknown
    // kind is turned down before the picture is read.
    EXPECT_EQ(Resources::load("broken", "NoSuchKind"), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "unknown asset kind NoSuchKind"), 1);
}

// Panels of the built-in folder show pictures of the same folder, named by
// their path from the folder's top.
TEST_F(ResourcesTest, TemplatesShowPicturesOfTheFolder) {
    const std::string root = Resources::root(); // Resources in the streaming-assets folder
    put(root + "/Textures/dot.png", pngOf(2, 1));
    put(root + "/Prefabs/UI/Dot.prefab", R"({"version": 1, "root": {"name": "Dot",
        "transform": {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [20, 10]}},
        "components": [{"type": "Engine.UI.Image", "fields": {"sprite": {"asset": "Textures/dot", "kind": "Sprite"}}}]}})");
    // This reference gives no "kind", yet the message expected below says Sprite: the kind is then
    // taken from the field the reference fills.
    put(root + "/Prefabs/UI/Bad.prefab", R"({"version": 1, "root": {"name": "Bad",
        "components": [{"type": "Engine.UI.Image", "fields": {"sprite": {"asset": "Textures/none"}}}]}})");

    auto tpl = Resources::loadTemplate("Prefabs/UI/Dot");
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Resources::loadTemplate("Prefabs/UI/Dot"), tpl); // kept
    SceneObject* dot = tpl->instantiate();
    ASSERT_NE(dot->getComponent<ui::Image>(), nullptr);
    auto sprite = dot->getComponent<ui::Image>()->sprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "Textures/dot");
    // The width is in texture pixels. The transform's sizeDelta of 20 by 10 has no part in it.
    EXPECT_EQ(sprite->rect().width, 2) << "a picture is a sprite over the whole texture";
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture(), Resources::load<Texture2D>("Textures/dot")) << "over the folder's own texture";
    EXPECT_EQ(sprite->texture()->width(), 2);
    // Pixel x = 1 has alpha 255 - 1 = 254. The picture is one row high, so the result does not
    // depend on which end rows are counted from.
    EXPECT_NEAR(sprite->texture()->getPixel(1, 0).a, 254 / 255.0f, 1e-6);

    EXPECT_EQ(Resources::loadTemplate("Prefabs/UI/Missing"), nullptr);
    // This must be checked before Bad is loaded, because that load does log an error while the
    // missing template does not.
    EXPECT_EQ(m_log->count(LogLevel::Error), 0);
    EXPECT_EQ(Resources::loadTemplate("Prefabs/UI/Bad"), nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "asset \"Textures/none\" of kind Sprite not found"), 1);

    // A template read elsewhere finds the folder's assets through its resolver.
    auto other = ObjectTemplate::read(R"({"version": 1, "root": {"name": "O", "components": [
        {"type": "Engine.UI.Image", "fields": {"sprite": {"asset": "Textures/dot"}}}]}})",
                                      Resources::resolver(), "other");
    EXPECT_EQ(other->rootName(), "O");
}

TEST_F(ResourcesTest, SpritesFindTheirTexturesBesideThemAndTemplatesCannotNameThemselves) {
    const std::string root = Resources::root();
    put(root + "/UI/hero.png", pngOf(8, 4));
    // The rectangle starts at (2, 1) and is 4 by 2, which fits inside the 8 by 4 picture.
    put(root + "/UI/hero.sprite", R"({"texture": "hero", "rect": [2, 1, 4, 2]})");
    put(root + "/UI/glow.mat", R"({"shader": "UI/Glow", "textures": {"_MainTex": "UI/hero", "_Mask": "elsewhere"}})");
    put(root + "/Prefabs/Loop.prefab", R"({"version": 1, "root": {"name": "Loop", "components": [
        {"type": "Tests.TemplateHolder", "fields": {"next": {"asset": "Prefabs/Loop"}}}]}})");

    auto sprite = Resources::load<Sprite>("UI/hero");
    ASSERT_TRUE(sprite);
    // By file name hero.png would sort first, so the Sprite kind has an order of its own. A sprite
    // made from the picture itself would be 8 wide, not 4.
    EXPECT_EQ(sprite->rect().width, 4) << "the .sprite file comes before the picture";
    EXPECT_EQ(sprite->texture(), Resources::load<Texture2D>("UI/hero")) << "\"hero\" beside the sprite";
    auto mat = Resources::load<Material>("UI/glow");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->getTexture("_MainTex"), sprite->texture()) << "a path from the folder's top";
    // A texture that is not found does not fail the material: the slot stays empty and the name it
    // asked for is kept.
    EXPECT_EQ(mat->getTexture("_Mask"), nullptr);
    EXPECT_EQ(mat->getTextureName("_Mask"), "elsewhere");

    // Reading Loop resolves "Prefabs/Loop" while that same template is still being read; it has to
    // end in an error instead of endless recursion.
    EXPECT_NE(errorOf("Prefabs/Loop", "ObjectTemplate").find("refers to itself"), std::string::npos)
        << errorOf("Prefabs/Loop", "ObjectTemplate");
    EXPECT_EQ(Resources::loadTemplate("Prefabs/Loop"), nullptr);
}

TEST_F(ResourcesTest, KindsComeFromTheAssetLoaders) {
    struct Note : Object {
        // The name goes to the Object base, which is what name() returns below.
        Note(std::string n, std::string t) : Object(std::move(n)), text(std::move(t)) {}
        std::string text;
    };
    // The kind's name, the function that builds the asset and the extensions it claims are
    // registered before the first load. The loader gets the resource path without extension as
    // c.name and the file's contents as c.data, hence "note:hi".
    AssetLoaders::registerLoader("Tests.Note",
                                 [](AssetLoadContext& c) { return std::make_shared<Note>(c.name, "note:" + c.data); },
                                 {".note"});
    const std::string root = Resources::root();
    put(root + "/Docs/memo.note", "hi");
    put(root + "/Docs/memo.txt", "text");
    // Loading by kind name gives a plain Object pointer. The cast is null for an absent asset as
    // well as for one of another type, so the next line checks both.
    auto note = std::dynamic_pointer_cast<Note>(Resources::load("Docs/memo", "Tests.Note"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text, "note:hi");
    EXPECT_EQ(note->name(), "Docs/memo");
    EXPECT_EQ(Resources::loadText("Docs/memo")->text(), "text") << "a claimed extension is no text";
    // "memo.note" sorts before "memo.txt", and the pointer is the one kept from the load by kind.
    EXPECT_EQ(Resources::load("Docs/memo"), note) << "the first file by name";
}

} // namespace

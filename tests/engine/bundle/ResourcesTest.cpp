// The in-app resources folder: names without extension, kinds by extension,
// and names that would leave the folder.
#include "BundleTestUtil.h"

#include "engine/bundle/BundleFormat.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

using namespace engine;
using namespace bundle_test;

namespace {

class ResourcesTest : public vesk::testing::EngineTest {
protected:
    ResourcesTest() {
        root = m_dir.file("res");
        writeText(root + "/appConfig.txt", "eyJhIjoxfQ==");
        writeText(root + "/channel.bytes", "ch");
        writeText(root + "/localres.bytes", "strings");
        writeText(root + "/Prefabs/UI/Notice.prefab", "{\"name\":\"Notice\"}");
        makePng(root + "/Prefabs/UI/Notice.png", 2, 2);
        writeText(m_dir.file("secret.txt"), "outside");
        Resources::setRoot(root);
    }
    ~ResourcesTest() override { Resources::reset(); }
    std::string root;
};

TEST_F(ResourcesTest, TextAssetsByNameAndTemplatesByPath) {
    EXPECT_EQ(Resources::loadText("appConfig")->text(), "eyJhIjoxfQ==");
    EXPECT_EQ(Resources::loadText("channel")->text(), "ch");
    EXPECT_EQ(Resources::loadText("localres")->name(), "localres");
    auto tmpl = Resources::load<ObjectTemplate>("Prefabs/UI/Notice", AssetKind::ObjectTemplate);
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(tmpl->text(), "{\"name\":\"Notice\"}");
    EXPECT_EQ(Resources::load<Texture2D>("Prefabs/UI/Notice", AssetKind::Texture)->width(), 2);
    EXPECT_EQ(Resources::load("Prefabs/UI/Notice")->kind(), AssetKind::Texture) << "the first file by name";
    EXPECT_EQ(Resources::load("missing"), nullptr);
    EXPECT_EQ(Resources::loadText("Prefabs/UI/Notice"), nullptr) << "no text asset of that name";
}

TEST_F(ResourcesTest, NamesLeavingTheFolderFindNothing) {
    for (const char* name : {"../secret", "Prefabs/../../secret", "/etc/passwd", "Prefabs\\UI\\Notice", "", "./appConfig",
                             "Prefabs//UI/Notice"})
        EXPECT_EQ(Resources::load(name), nullptr) << name;
    Resources::reset();
    EXPECT_EQ(Resources::loadText("appConfig"), nullptr) << "no folder set";
}

TEST_F(ResourcesTest, AFileThatDoesNotDecodeFails) {
    writeText(root + "/broken.png", "not a png");
    EXPECT_THROW(Resources::load("broken"), BundleError);
}

} // namespace

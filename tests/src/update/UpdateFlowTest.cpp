// Whole updates against the update service on loopback: foreground and
// background, with archives made by zip and lists digested by md5sum.
#include "UpdateFixture.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace update_test;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

class UpdateFlowTest : public UpdateTest {
protected:
    // One archive holds two files in a folder and the other a single file at its root, so an
    // install has to handle both several archives and nested paths.
    void twoArchives(const std::string& version = "1.0.1") {
        makeVersion(version, "fore",
                    {{"a.zip", {{"data/a.txt", "alpha"}, {"data/b.txt", "bravo!"}}},
                     {"b.zip", {{"c.txt", "charlie"}}}});
    }
};

TEST_F(UpdateFlowTest, ForegroundUpdateInstallsTheNewVersion) {
    packaged("AppVersion", "1.0.0");
    packaged("AssetsVersion", "1.0.0");
    twoArchives();
    startServer();
    // runUpdate also returns true when a box opens; the next two checks make sure that it ended by
    // the callback, called once.
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(readText(platform("data/a.txt")), "alpha");
    EXPECT_EQ(readText(platform("data/b.txt")), "bravo!");
    EXPECT_EQ(readText(platform("c.txt")), "charlie");
    EXPECT_EQ(readText(docs("AssetsVersion.bytes")), "1.0.1");
    EXPECT_EQ(um->ResVersion(), "1.0.1");
    EXPECT_TRUE(fs::exists(docs("fullPackFlag")));
    // A finished install leaves none of its working state behind: the commit record, the staging
    // folder and the fetched archive are gone.
    EXPECT_FALSE(fs::exists(docs("updateCommit.json")));
    EXPECT_FALSE(fs::exists(persistent() + "/UpdateStaging/fore"));
    EXPECT_FALSE(fs::exists(docs("zips/foredownload/a.zip")));
    EXPECT_FALSE(fs::exists(temp("zips/foredownload/a.zip")));
    const std::string list = readText(platform("fileInfos.txt"));
    EXPECT_NE(list.find("data/a.txt,"), std::string::npos) << list;
    EXPECT_NE(list.find("c.txt,"), std::string::npos) << list;
    EXPECT_EQ(sdk.count("UpdateBegin"), 1);
    EXPECT_EQ(sdk.count("UpdateFinished"), 1);
    EXPECT_EQ(um->DownLoadState(), EDownLoad::Finish);
    // The request carried the install's state.
    auto requests = server.service.CheckRequests();
    ASSERT_EQ(requests.size(), 1u);
    auto req = nlohmann::json::parse(requests[0]);
    // The check was sent before the install, so it names the old version, 1.0.0, even though
    // ResVersion() is 1.0.1 by now.
    EXPECT_EQ(req["version"], "1.0.0");
    EXPECT_EQ(req["installVersion"], "1.0.0");
    // True although no "back" set was published for this test.
    EXPECT_EQ(req["hasBackUpdated"], true);
}

} // namespace

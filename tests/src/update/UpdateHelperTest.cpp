// The file-info lists "fileInfos.txt" (saved and packaged), their storage
// forms, and the update records as Lua scripts reach them.
#include "UpdateFixture.h"

#include "support/engine/LuaScripts.h"

#include "update/UpdateHelper.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "script/LuaHelper.h"

#include "platform/NativeDataWrapper.h"
#include "resources/ObfuscatedAssetBundleFile.h"
#include "resources/ResourceSettings.h"

#include "engine/lua/Lua.h"
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace update_test;
using engine::LogLevel;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

class UpdateHelperTest : public UpdateTest {
protected:
    std::string root() const { return platform(); }
    // The packaged list is answered through a callback, so frames are pumped until it comes. A
    // separate flag marks the answer, since a null list is itself a valid one and could not be
    // told from no answer yet.
    SavedFileInfoList readPackaged(const std::string& dir) {
        bool called = false;
        SavedFileInfoList got;
        UpdateHelper::ReadStreamingFileInfo(dir, [&](const SavedFileInfoList& l) {
            called = true;
            got = l;
        });
        EXPECT_TRUE(pump([&] { return called; })) << "the packaged read always answers";
        return got;
    }
    // Gives "null" for no list and "-;" for a null entry, so a missing list, an empty one and a
    // gap inside one all read differently.
    static std::string describe(const SavedFileInfoList& l) {
        if (!l) return "null";
        std::string s;
        for (auto& i : *l)
            s += i ? i->filePath + "|" + i->md5 + "|" + std::to_string(i->size) + "|" + std::to_string(i->resStep) + ";"
                   : "-;";
        return s;
    }
};

// Entries are matched against the disk: a.txt is listed with size 999 but holds "four", so it
// comes back as 4, and its step 7 comes back as 0. missing.txt and extra have no file and are
// dropped. The CRLF, the blank line and the spaces around sub/b.txt do not reach the result.
TEST_F(UpdateHelperTest, TheSavedListKeepsWhatIsInstalledWithItsSizeOnDisk) {
    EXPECT_EQ(describe(UpdateHelper::ReadDownloadFileInfo(root())), "null") << "no list";
    writeText(platform("a.txt"), "four");
    writeText(platform("sub/b.txt"), "22");
    writeText(platform("fileInfos.txt"),
              "a.txt,aaaa,999,7\r\nmissing.txt,mm,1,0\n\n  sub/b.txt,bbbb,2,3  \nextra,ee,5,1,more,fields\n");
    EXPECT_EQ(describe(UpdateHelper::ReadDownloadFileInfo(root())), "a.txt|aaaa|4|0;sub/b.txt|bbbb|2|0;");
    fs::remove(platform("a.txt"));
    fs::remove(platform("sub/b.txt"));
    // The list file is still there; with none of its files on disk the answer is null, not an
    // empty list.
    EXPECT_EQ(describe(UpdateHelper::ReadDownloadFileInfo(root())), "null") << "nothing installed";
}

// The saved list drops bad lines: no-fields has too few fields and "four" is no number, which
// makes the two errors, and the second b.txt line is then read normally. The packaged list keeps
// their places instead, so "broken" and the blank line each become a null entry between p.txt and
// q.txt.
TEST_F(UpdateHelperTest, AMalformedLineIsSkippedWithAnErrorLog) {
    writeText(platform("a.txt"), "four");
    writeText(platform("b.txt"), "two!");
    writeText(platform("fileInfos.txt"), "a.txt,aaaa,4,0\nno-fields\nb.txt,bbbb,four,0\nb.txt,bbbb,4,0\n");
    EXPECT_EQ(describe(UpdateHelper::ReadDownloadFileInfo(root())), "a.txt|aaaa|4|0;b.txt|bbbb|4|0;");
    EXPECT_EQ(m_log->count(LogLevel::Error, "malformed line skipped"), 2);
    packagedList("p.txt,pppp,42,7\nbroken\n\nq.txt,qqqq,1,0\n");
    m_log->clear();
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming"))), "p.txt|pppp|42|0;-;-;q.txt|qqqq|1|0;");
    EXPECT_EQ(m_log->count(LogLevel::Error, "malformed line skipped: [broken]"), 1);
}

// No p.txt or q.txt exists here, yet both are returned with their listed sizes, because the
// packaged read does not depend on the files being there. The step still turns from 7 into 0. A
// trailing slash on the directory makes no difference.
TEST_F(UpdateHelperTest, ThePackagedListIsTakenAsWritten) {
    packagedList("p.txt,pppp,42,7\r\n\r\nq.txt,qqqq,1,0\r\n");
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming"))), "p.txt|pppp|42|0;-;q.txt|qqqq|1|0;");
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming") + "/")), "p.txt|pppp|42|0;-;q.txt|qqqq|1|0;");
}

// readPackaged itself fails if no callback comes, so this also checks that a missing file is
// answered at all.
TEST_F(UpdateHelperTest, AMissingPackagedListAnswersNull) {
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming"))), "null");
}

TEST_F(UpdateHelperTest, UnderTheScramblingOptionTheListIsBase64) {
    auto option = std::make_shared<ObfuscateOption>();
    option->SetObfuscateType(ObfuscateType::Obfuscate);
    option->SetObfuscateKey("k");
    NativeDataWrapper::SetObfuscateOption(option);
    const std::string name = UpdateHelper::FileInfoName(option);
    // The option changes the file's name as well as its contents, so the list paths below are
    // built from name.
    EXPECT_NE(name, "fileInfos.txt");
    writeText(platform("a.txt"), "four");
    writeText(ResourceSettings::Join(root(), name), UpdateHelper::Base64Encode("a.txt,aaaa,4,0\n"));
    EXPECT_EQ(describe(UpdateHelper::ReadDownloadFileInfo(root())), "a.txt|aaaa|4|0;");
    writeText(ResourceSettings::Join(m_dir.file("streaming"), name), UpdateHelper::Base64Encode("p.txt,pppp,42,7\n"));
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming"))), "p.txt|pppp|42|0;");
    // The writer stores it the same way.
    auto list = std::make_shared<std::vector<SavedFileInfoPtr>>();
    // The writer keeps step 2, while the reads above return 0 even for a listed 7. The null entry
    // after it is left out of the file and logged once.
    list->push_back(std::make_shared<SavedFileInfo>(SavedFileInfo{"a.txt", "aaaa", 4, 2}));
    list->push_back(nullptr);
    um->SaveFileInfo(list);
    EXPECT_EQ(readText(ResourceSettings::Join(root(), name)), UpdateHelper::Base64Encode("a.txt,aaaa,4,2\n"));
    EXPECT_EQ(m_log->count(LogLevel::Error, "info is null~"), 1);
    // Text that is not Base64 answers null, with the reason.
    writeText(ResourceSettings::Join(m_dir.file("streaming"), name), "*** not base64 ***");
    EXPECT_EQ(describe(readPackaged(m_dir.file("streaming"))), "null");
    EXPECT_EQ(m_log->count(LogLevel::Error, "is not Base64"), 1);
}

TEST_F(UpdateHelperTest, SavingANullListWritesNothing) {
    um->SaveFileInfo(nullptr);
    EXPECT_EQ(m_log->count(LogLevel::Error, "SaveFileInfo error."), 1);
    EXPECT_FALSE(fs::exists(platform("fileInfos.txt")));
}

TEST_F(UpdateHelperTest, SaveFileInfoWritesLinesWhole) {
    const std::string path = m_dir.file("out/list.txt");
    fs::create_directories(m_dir.file("out"));
    // At 27 bytes this is longer than the 16 written over it, so a write that did not truncate
    // would leave a tail behind.
    writeText(path, "old content that is longer\n");
    UpdateHelper::SaveFileInfo(path, {"a,1,2,3", "b,4,5,6"});
    EXPECT_EQ(readText(path), "a,1,2,3\nb,4,5,6\n");
}

// ---- as scripts see them ----

TEST_F(UpdateHelperTest, RecordsAndValuesAreReachedFromLua) {
    engine::lua::State lua;
    lua.applyBindings();
    // The fixture has already created the manager, so the versions expected below depend on it
    // reading these files later than its construction.
    writeText(docs("AssetsVersion.bytes"), "1.2.3");
    packaged("AppVersion", "1.0.9");
    const std::string out = m_dir.file("lua-list.txt");
    lua.setGlobal("outPath", out);
    auto r = lua.run(R"(
        local DL = Client.Library.DownLoader
        local info = DL.SavedFileInfo()
        info.filePath = "a.txt"; info.md5 = "abc"; info.size = 12; info.resStep = 3
        assert(info.size == 12 and info.resStep == 3)
        DL.UpdateHelper.SaveFileInfo(outPath, { info.filePath .. "," .. info.md5, "second" })
        local req = DL.CheckValueReq()
        req.clsNames = { "A", "B" }
        assert(#req.clsNames == 2)
        local app = DL.AppUpdateInfo()
        app.m_curVersion = 5; app.m_updateUrl = "u"; app.m_needUpdate = true
        local box = DL.CMessageBoxInfo()
        assert(box.m_textOk == "OK" and box.m_textCancel == "Cancel" and box.m_textCenter == "OK" and box.m_showType == 0)
        local ran = 0
        box.m_actionOk = function() ran = ran + 1 end
        box.m_actionOk()
        assert(ran == 1)
        assert(DL.CheckResourceStatus.UpdateFromStore == 4 and DL.EDownLoad.BackFinish == 9 and DL.ETextType.EStartText == 2)
        local um = DL.UpdateManager.Instance
        DL.UpdateManager.HasBackUpdate = true
        assert(Client.Library.NativeDataWrapper.HasBackUpdate == true)
        um.CanDownloadUpdate = false
        assert(um:CheckStepVersion(4) == true and um:CheckStepVersion(4) == false)
        return um.ResVersion .. "|" .. um.AppVersion .. "|" .. Client.Library.NativeDataWrapper.ResVersion .. "|" ..
               tostring(um.IsBackDownloading) .. "|" .. um.BackUpdateTotalSize .. "|" .. tostring(um.CanDownloadUpdate)
    )",
                     "test");
    ASSERT_EQ(r.size(), 1u);
    // The fields follow the script's return line: 1.2.3 comes from the saved file and 1.0.9 from
    // the package; false and 0 mean no background download, and the last false is the value the
    // script assigned.
    EXPECT_EQ(r[0].toString(), "1.2.3|1.0.9|1.2.3|false|0|false");
    EXPECT_EQ(readText(out), "a.txt,abc\nsecond\n");
    EXPECT_TRUE(UpdateManager::HasBackUpdate);
    EXPECT_EQ(readText(docs("stepResourceVersion.cfg")), "4");
}

} // namespace

namespace {

// The Lua host's own environment holds every update class (their files are
// linked through the host), and a script follows a background download.
TEST_F(UpdateHelperTest, TheHostEnvironmentFollowsABackgroundDownload) {
    // Two archives are needed so that progress can be seen with one whole archive counted and the
    // total not yet reached.
    makeVersion("1.0.0", "back", {{"b1.zip", {{"back/a.txt", "one"}}}, {"b2.zip", {{"back/b.txt", "two"}}}});
    packaged("AppVersion", "1.0.0");
    packaged("AssetsVersion", "1.0.0");
    startServer();
    LuaHelper::ResetForTests();
    LuaHelper::Instance()->Init();
    auto& lua = *LuaHelper::Instance()->Env();
    auto run = [&](const std::string& code) { return vesk::testing::luaText(lua, code); };
    // seen and sample are Lua globals, so they last from one run to the next. sample adds to seen
    // only while a background download is on, which keeps idle frames out of it.
    run(R"(
        local L = Client.Library
        for _, c in ipairs({L.DownLoader.UpdateManager, L.DownLoader.UpdateHelper, L.DownLoader.CMessageBoxInfo,
                            L.DownLoader.AppUpdateInfo, L.HotfixPatchManager, L.UIUpdate, Client.UI.ButtonZuzeva}) do
            assert(c ~= nil)
        end
        seen = {}
        function sample()
            local um = L.DownLoader.UpdateManager.Instance
            if um.IsBackDownloading then
                seen[#seen + 1] = string.format('%d/%d', um.CurBackUpdateSize, um.BackUpdateTotalSize)
            end
            return tostring(L.DownLoader.UpdateManager.HasBackUpdate) .. ' ' .. tostring(L.NativeDataWrapper.IsBackDownloading)
        end
    )");
    check();
    ASSERT_TRUE(pump([&] { return callbacks == 1; }));
    EXPECT_EQ(run("return sample()"), "true false");
    EventReceiver::OnBoardCast2All(EventNames::CSE_EVENT_START_BACK_DOWNLOAD);
    // No frame runs between the event and this call, so the download flag must be set by the event
    // itself. This is also the first recorded sample, taken before a byte is counted.
    EXPECT_EQ(run("return sample()"), "true true");
    afterTick = [&] { run("sample()"); };
    ASSERT_TRUE(pump([&] { return um->DownLoadState() == EDownLoad::BackFinish; }));
    EXPECT_EQ(run("return sample()"), "false false");
    const std::string total = std::to_string(um->BackUpdateTotalSize());
    EXPECT_EQ(run("return seen[1]"), "0/" + total);
    // While the second archive comes, the first one's bytes are counted.
    EXPECT_EQ(run("local a, b = seen[#seen]:match('(%d+)/(%d+)'); return tostring(0 + a > 0 and 0 + a < 0 + b)"),
              "true");
    // afterTick refers to run and lua, and lua is the environment that the reset below takes down,
    // so the hook is cleared first.
    afterTick = nullptr;
    LuaHelper::ResetForTests();
}

} // namespace

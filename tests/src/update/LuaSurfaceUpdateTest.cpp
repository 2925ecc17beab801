// The update utilities as Lua scripts see them, walked from scripts in the
// Lua host's environment: file tools (with digests checked by md5sum and
// callbacks of other threads arriving on the main thread), the save-folder
// files, zips made by zip, and the bundle key made with openssl. A missing
// or misnamed member fails a test.
#include "TestHelpers.h"
#include "support/engine/LuaSurface.h"

#include "support/framework/LuaHostFixture.h"
#include "support/engine/RsaXml.h"

#include "platform/RSADecoder.h"
#include "platform/XXTEA.h"
#include "script/LuaHelper.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Log.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Client::Library;
using namespace vesk::testing::update;
using engine::LogLevel;

namespace {

const char* const kMembers = vesk::testing::kLuaMembersCheck;

using vesk::testing::kPythonRsaXml;

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

class LuaSurfaceUpdateTest : public vesk::testing::LuaHostTest {
protected:
    LuaSurfaceUpdateTest() {
        RSADecoder::ResetSingletonForTests();
        m_chunkName = "surface";
        startHost();
        check(kMembers);
        lua().function("onMainThread", [] { return engine::async::Scheduler::instance().isMainThread(); });
        globals().set("dir", m_dir.str());
        globals().set("persistent", engine::Application::persistentDataPath());
    }
    ~LuaSurfaceUpdateTest() override {
        resetHost();
        RSADecoder::ResetSingletonForTests();
    }
    bool pump(const std::function<bool()>& pred, int maxFrames = 400000) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick(0);
            if (i > 100) std::this_thread::yield();
        }
        return pred();
    }
};

TEST_F(LuaSurfaceUpdateTest, FileTools) {
    writeText(m_dir.file("data/a.txt"), "alpha");
    writeText(m_dir.file("data/sub/b.bin"), randomText(5000, 7));
    writeText(m_dir.file("data/sub/c.txt"), "gamma");
    globals().set("md5a", md5sumOf(m_dir.file("data/a.txt")));
    globals().set("md5b", md5sumOf(m_dir.file("data/sub/b.bin")));
    check(R"(
        local F = Client.Library.VESKUtility.FileTools
        members(F, {'GetDocumentPath', 'GetTempDocumentPath', 'GetPlatformPath', 'CreateDirectory', 'ReCreateDirectory',
                    'CreateFile', 'MoveFolder', 'CopyDirectory', 'DeleteFiles', 'GetMD5HashFromFile', 'GetMD5HashFromStr',
                    'CheckMd5Async', 'FileSplit', 'FileCombine', 'FileCombineAsync', 'GetAllFilePath',
                    'GetExternalStorageDirectory', 'GetAndroidExternalFilesDir', 'GetAndroidInternalFilesDir', 'RSAFile'},
                'FileTools')
        assert(F.GetDocumentPath():find(persistent, 1, true) == 1)
        assert(F.GetMD5HashFromStr('abc') == '900150983cd24fb0d6963f7d28e17f72')
        assert(F.GetMD5HashFromFile(dir .. '/data/a.txt') == md5a)
        assert(F.GetMD5HashFromFile(dir .. '/missing') == '')

        F.CreateDirectory(dir .. '/made/deep/file.txt')
        assert(F.CreateFile(dir .. '/made/deep/file.txt', 'bytes\0here', true) == 0)
        assert(F.CreateFile(dir .. '/made/deep/file.txt', 'other', false, function() end) == 0)

        local list = {}
        assert(rawequal(F.GetAllFilePath(dir .. '/data', list, {'.txt'}, true), list))
        table.sort(list)
        assert(#list == 2 and list[1]:find('a.txt$') and list[2]:find('c.txt$'), table.concat(list, ' '))
        assert(not pcall(F.GetAllFilePath, dir .. '/data', nil, nil, true), 'the list is needed')

        F.CopyDirectory(dir .. '/data', dir .. '/copy', true)
        assert(F.GetMD5HashFromFile(dir .. '/copy/sub/b.bin') == md5b)
        F.DeleteFiles(dir .. '/copy', {'.txt'})
        local left = F.GetAllFilePath(dir .. '/copy', {}, nil, true)
        assert(#left == 1 and left[1]:find('b.bin$'))
        F.MoveFolder(dir .. '/copy', dir .. '/moved', true)

        F.FileSplit(dir .. '/data/sub/b.bin', 2, false)
        digests = nil
        F.CheckMd5Async({dir .. '/data/a.txt', dir .. '/data/sub/b.bin'},
            function(d) digests = d; digestsOnMain = onMainThread() end,
            function(i) progressed = (progressed or 0) + 1 end,
            function(e) failed = e end)
    )");
    ASSERT_TRUE(pump([&] { return !globals().get<engine::lua::LuaRef>("digests").isNil(); }));
    check(R"(
        assert(digestsOnMain, 'the finish callback ran on the main thread')
        assert(digests[dir .. '/data/a.txt'] == md5a and digests[dir .. '/data/sub/b.bin'] == md5b)
        assert(failed == nil)
    )");
    EXPECT_TRUE(std::filesystem::exists(m_dir.file("moved/sub/b.bin")));
}

TEST_F(LuaSurfaceUpdateTest, SaveFolderFiles) {
    check(R"(
        local O = Client.Library.FileOperator
        local op = O.Instance
        members(op, {'Init', 'FilePath', 'HasSavedFile', 'DeleteFile', 'ReadFileBytes', 'SaveLimitedLineData'})
        -- The one object made its save folder when an earlier test of this
        -- program first used it, under that test's persistent folder: Init
        -- makes the folder under this test's.
        op:Init()
        assert(O.SaveRoot == persistent .. '/Saved/', O.SaveRoot)
        assert(op:FilePath('s.txt') == O.SaveRoot .. '/s.txt', op:FilePath('s.txt'))
        for i = 1, 4 do op:SaveLimitedLineData('s.txt', 'line' .. i, 2) end
        assert(op:HasSavedFile('s.txt'))
        local text = op:ReadFileBytes('s.txt')
        assert(text:find('line3') and text:find('line4') and not text:find('line2'), text)
        assert(not pcall(op.SaveLimitedLineData, op, 's.txt', 'x', -1))
        op:DeleteFile('s.txt')
        assert(not op:HasSavedFile('s.txt'))
        assert(not pcall(op.ReadFileBytes, op, 'missing.txt'))
    )");
}

TEST_F(LuaSurfaceUpdateTest, ZipsMadeByZip) {
    writeText(m_dir.file("src/top.txt"), "top");
    writeText(m_dir.file("src/inner/deep.txt"), "deep");
    ASSERT_EQ(vesk::testing::runCommand("cd " + quote(m_dir.file("src")) + " && zip -qr " +
                                        quote(m_dir.file("pack.zip")) + " top.txt inner"),
              0);
    check(R"(
        members(ZipTools, {'UnzipFile', 'UnzipFileAsync', 'UnzipFilesAsync'}, 'ZipTools')
        seen, entries = {}, {}
        local cb = {
            OnPreUnzip = function(self, e)
                seen[#seen + 1] = e.Name
                entries[e.Name] = tostring(e.IsDirectory) .. ':' .. e.Size
                return e.Name ~= 'top.txt'
            end,
            OnFinished = function(self, ok) finishedWith = ok end,
        }
        progress = {}
        assert(ZipTools.UnzipFile(dir .. '/pack.zip', dir .. '/out', nil, cb, function(p) progress[#progress + 1] = p end))
        assert(finishedWith == true and #seen >= 2 and #progress > 0)
        assert(entries['top.txt'] == 'false:3' and entries['inner/deep.txt'] == 'false:4', entries['top.txt'])
        assert(entries['inner/'] == 'true:0', tostring(entries['inner/']))
        assert(ZipTools.UnzipFile(dir .. '/pack.zip', dir .. '/plain'))
        assert(not ZipTools.UnzipFile(dir .. '/missing.zip', dir .. '/none'))

        ZipTools.UnzipFileAsync(dir .. '/pack.zip', dir .. '/async', '', function() asyncDone = onMainThread() end,
                                nil, function(p) asyncProgress = p end, function() asyncFailed = true end)
        ZipTools.UnzipFilesAsync({dir .. '/missing.zip'}, dir .. '/none', '', function() end, nil, nil,
                                 function() manyFailed = onMainThread() end, nil)
        local ok, err = pcall(ZipTools.UnzipFileAsync, dir .. '/pack.zip', dir .. '/x', '', nil, cb, nil, nil)
        assert(not ok and err:find('cannot run on the unzip thread'), err)
    )");
    ASSERT_TRUE(pump([&] { return globals().get<bool>("asyncDone") && globals().get<bool>("manyFailed"); }));
    EXPECT_EQ(readText(m_dir.file("out/inner/deep.txt")), "deep");
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("out/top.txt"))) << "skipped by OnPreUnzip";
    EXPECT_EQ(readText(m_dir.file("async/top.txt")), "top");
    EXPECT_FALSE(globals().get<bool>("asyncFailed"));
}

TEST_F(LuaSurfaceUpdateTest, TheBundleKeyFromOpenssl) {
    const std::string pem = m_dir.file("key.pem");
    ASSERT_EQ(vesk::testing::runCommand("openssl genrsa -out " + quote(pem) + " 1024 2>/dev/null"), 0);
    const std::string xml = trimmed(runPython(m_dir, "toxml.py", kPythonRsaXml, quote(pem)));
    const Bytes key = toBytes("0123456789abcdef");
    writeText(m_dir.file("bundle.key"), std::string(key.begin(), key.end()));
    ASSERT_EQ(vesk::testing::runCommand("openssl pkeyutl -encrypt -inkey " + quote(pem) +
                                        " -pkeyopt rsa_padding_mode:pkcs1 -in " + quote(m_dir.file("bundle.key")) +
                                        " -out " + quote(m_dir.file("bundle.enc"))),
              0);
    const std::string b64 = trimmed(
        vesk::testing::commandOutput("openssl base64 -A -in " + quote(m_dir.file("bundle.enc"))));
    const Bytes cipher = XXTEA::Encrypt(toBytes("script bundle bytes"), key);
    globals().set("xml", xml);
    globals().set("encryptedKey", b64);
    globals().set("cipher", cipher);
    check(R"(
        local D = Client.Library.RSADecoder.Instance
        members(D, {'ResetXxKey', 'ResetXxKeyAsync', 'Decode', 'Encode', 'HasKey', 'Initialize', 'ModuleUpdate',
                    'ModuleLateUpdate', 'ModuleFixedUpdate', 'OnShutdown', 'OnRestart', 'Priority', 'ShutDownPriority',
                    'RestartPriority', 'EnableUpdate', 'EnableRestart'})
        assert(not D.HasKey)
        assert(not pcall(D.Decode, D, cipher), 'no key yet')
        assert(not pcall(D.ResetXxKey, D, xml, 'not base64!'))
        D:ResetXxKey(xml, encryptedKey)
        assert(D.HasKey and D:Decode(cipher) == 'script bundle bytes')
        assert(D:Decode('') == '' and D:Encode('same') == 'same')
        assert(Client.Library.RSADecoder.GetMD5Str('\1\171') == '01ab')
        D:ResetXxKeyAsync(xml, encryptedKey, function() asyncKey = true end)
    )");
    EXPECT_TRUE(pump([&] { return globals().get<bool>("asyncKey"); }));
    EXPECT_EQ(m_log->count(LogLevel::Error, "0123456789abcdef"), 0) << "no key material in the log";
}

} // namespace

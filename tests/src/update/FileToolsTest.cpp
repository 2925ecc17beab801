// File tools on real files: device folders, CreateFile result codes (disk
// full through /dev/full), folder moves and copies, split and join against
// `split -b`, filters and the worker-thread forms.
#include "TestHelpers.h"

#include "platform/FileTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <unistd.h>

using namespace vesk::testing;
using namespace vesk::testing::update;
using Client::Library::VESKUtility::DirectoryNotFoundException;
using Client::Library::VESKUtility::FileTools;
namespace fs = std::filesystem;

namespace {

class FileToolsTest : public EngineTest {
protected:
    std::string root() const { return engine::Application::persistentDataPath(); }
    std::string path(const std::string& rel) const { return m_dir.file("work/" + rel); }
};

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> filesUnder(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(fs::relative(e.path(), dir).string() + (e.is_directory() ? "/" : ""));
    return sorted(out);
}

} // namespace

TEST_F(FileToolsTest, DeviceFoldersAreCreatedOnEveryCall) {
    engine::Application::setPlatform("Android");
    EXPECT_EQ(FileTools::GetDocumentPath(), root() + "/Documents/");
    EXPECT_EQ(FileTools::GetTempDocumentPath(), root() + "/Temp/");
    EXPECT_EQ(FileTools::GetPlatformPath(), root() + "/Android/");
    fs::remove_all(root() + "/Documents");
    FileTools::GetDocumentPath();
    EXPECT_TRUE(fs::is_directory(root() + "/Documents"));
    EXPECT_TRUE(fs::is_directory(root() + "/Temp"));
    EXPECT_TRUE(fs::is_directory(root() + "/Android"));
    EXPECT_EQ(FileTools::GetAndroidInternalFilesDir(), "") << "not an Android device";
    EXPECT_EQ(FileTools::GetExternalStorageDirectory(), "");
}

TEST_F(FileToolsTest, CreateDirectoryMakesTheParentOnly) {
    FileTools::CreateDirectory(path("a/b/file.txt"));
    EXPECT_TRUE(fs::is_directory(path("a/b")));
    EXPECT_FALSE(fs::exists(path("a/b/file.txt")));
    FileTools::CreateDirectory("");
    writeText(path("r/keep.txt"), "x");
    FileTools::ReCreateDirectory(path("r"));
    EXPECT_TRUE(fs::is_directory(path("r")));
    EXPECT_TRUE(fs::is_empty(path("r")));
}

TEST_F(FileToolsTest, CreateFileWritesAndReplaces) {
    fs::create_directories(path(""));
    EXPECT_EQ(FileTools::CreateFile(path("f.bin"), toBytes("first content"), true), FileTools::CreateFileOk);
    EXPECT_EQ(readText(path("f.bin")), "first content");
    EXPECT_EQ(FileTools::CreateFile(path("f.bin"), toBytes("2nd"), false), FileTools::CreateFileOk);
    EXPECT_EQ(readText(path("f.bin")), "2nd") << "truncated also without overwrite";
    fs::create_directories(path("emptydir"));
    EXPECT_EQ(FileTools::CreateFile(path("emptydir"), toBytes("x"), true), FileTools::CreateFileOk);
    EXPECT_EQ(readText(path("emptydir")), "x");
    writeText(path("full/inner.txt"), "keep");
    EXPECT_THROW(FileTools::CreateFile(path("full"), toBytes("x"), true), std::exception);
    EXPECT_EQ(readText(path("full/inner.txt")), "keep");
    EXPECT_THROW(FileTools::CreateFile(path("nofolder/f.bin"), toBytes("x"), false), std::exception)
        << "a missing folder is an error, not a result code";
}

TEST_F(FileToolsTest, DiskFullThroughALinkToDevFullGivesOne) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    fs::create_directories(path(""));
    // Nothing in the path says "full": only the error code can tell.
    std::string link = path("sink-link");
    ASSERT_EQ(lower(link).find("full"), std::string::npos) << link;
    fs::create_symlink("/dev/full", link);
    int notices = 0;
    EXPECT_EQ(FileTools::CreateFile(link, toBytes(std::string(4096, 'x')), false, [&] { ++notices; }),
              FileTools::CreateFileDiskFull);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "CreateFile_Error_DiskFull_:"), 1);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(FileToolsTest, DiskFullIsDecidedByCodeWithTextOnlyAsFallback) {
    EXPECT_TRUE(FileTools::IsDiskFullError(ENOSPC, "whatever"));
    EXPECT_TRUE(FileTools::IsDiskFullError(EDQUOT, "whatever"));
    EXPECT_FALSE(FileTools::IsDiskFullError(EIO, "Input/output error : '/data/full/x'"));
    EXPECT_TRUE(FileTools::IsDiskFullError(0, "Disk FULL"));
    EXPECT_FALSE(FileTools::IsDiskFullError(0, "broken pipe"));
}

TEST_F(FileToolsTest, MoveFolderMergesIntoTheDestination) {
    writeText(path("src/a.txt"), "new a");
    writeText(path("src/sub/b.txt"), "b");
    writeText(path("dst/a.txt"), "old a");
    writeText(path("dst/other.txt"), "other");
    writeText(path("dst/sub/c.txt"), "c");
    FileTools::MoveFolder(path("src"), path("dst"), true);
    EXPECT_FALSE(fs::exists(path("src")));
    EXPECT_EQ(filesUnder(path("dst")),
              (std::vector<std::string>{"a.txt", "other.txt", "sub/", "sub/b.txt", "sub/c.txt"}));
    EXPECT_EQ(readText(path("dst/a.txt")), "new a");
    FileTools::MoveFolder(path("dst"), path("fresh/deep"), false);
    EXPECT_EQ(readText(path("fresh/deep/sub/c.txt")), "c");
    try {
        FileTools::MoveFolder(path("nothing"), path("x"), false);
        FAIL();
    } catch (const DirectoryNotFoundException& e) {
        EXPECT_STREQ(e.what(), "源目录不存在！");
    }
}

TEST_F(FileToolsTest, CopyDirectoryCopiesAndReplaceReplacesANonEmptyTarget) {
    writeText(path("src/a.txt"), "a");
    writeText(path("src/sub/b.txt"), "b");
    writeText(path("dst/stale.txt"), "stale");
    writeText(path("dst/a.txt"), "old");
    FileTools::CopyDirectory(path("src"), path("dst"), false);
    EXPECT_EQ(filesUnder(path("dst")), (std::vector<std::string>{"a.txt", "stale.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(readText(path("dst/a.txt")), "a");
    FileTools::CopyDirectory(path("src"), path("dst"), true);
    EXPECT_EQ(filesUnder(path("dst")), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
    EXPECT_EQ(filesUnder(path("src")), (std::vector<std::string>{"a.txt", "sub/", "sub/b.txt"}));
}

TEST_F(FileToolsTest, CopyDirectoryRefusesATargetThatIsInsideOrHoldsTheSource) {
    writeText(path("res/a.txt"), "a");
    writeText(path("res/sub/b.txt"), "b");
    const auto before = filesUnder(path("res"));
    struct Case {
        std::string source, target;
        bool replace;
    };
    const Case refused[] = {
        {"res/sub", "res", true},                                       // the target holds the source
        {"res", "res", true},                                           // the same folder
        {"res", "res", false},         {"res", "res/sub/copy", false},  // the target lies inside the source
        {"res", "res/sub/copy", true}, {"res/sub/../sub", "res", true}, // spelled another way
    };
    for (const auto& c : refused) {
        EXPECT_THROW(FileTools::CopyDirectory(path(c.source), path(c.target), c.replace), std::runtime_error)
            << c.source << " -> " << c.target << " " << c.replace;
        EXPECT_EQ(filesUnder(path("res")), before) << c.source << " -> " << c.target;
    }
    // A link to the source is the source.
    fs::create_directory_symlink(path("res"), path("alias"));
    EXPECT_THROW(FileTools::CopyDirectory(path("res"), path("alias/sub/x"), true), std::runtime_error);
    EXPECT_EQ(filesUnder(path("res")), before);
    // A sibling whose name starts like the source is fine.
    FileTools::CopyDirectory(path("res"), path("res2"), true);
    EXPECT_EQ(filesUnder(path("res2")), before);
}

TEST_F(FileToolsTest, CopyDirectoryReplaceKeepsTheOldTargetWhenTheCopyFails) {
    writeText(path("src/a.txt"), "new");
    writeText(path("src/z/late.txt"), "late");
    fs::create_symlink(path("nowhere"), path("src/z/broken")); // cannot be copied
    writeText(path("dst/old.txt"), "old");
    EXPECT_THROW(FileTools::CopyDirectory(path("src"), path("dst"), true), std::exception);
    EXPECT_EQ(filesUnder(path("dst")), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(filesUnder(path("")), (std::vector<std::string>{"dst/", "dst/old.txt", "src/", "src/a.txt", "src/z/",
                                                              "src/z/broken", "src/z/late.txt"}))
        << "no temporary folder is left";
}

TEST_F(FileToolsTest, DeleteFilesNotInListKeepsListedNamesAndFoldersThatHoldThem) {
    writeText(path("t/keep.txt"), "k");
    writeText(path("t/drop.txt"), "d");
    writeText(path("t/a/keep.txt"), "k");
    writeText(path("t/a/b/drop.bin"), "d");
    writeText(path("t/c/drop.txt"), "d");
    FileTools::DeleteFilesNotInList(path("t"), {"keep.txt"});
    EXPECT_EQ(filesUnder(path("t")), (std::vector<std::string>{"a/", "a/keep.txt", "keep.txt"}));
    // The folder that still holds a kept file could not go: its error is logged.
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 1);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "t/a"), 1);
}

TEST_F(FileToolsTest, DeleteManifestFilesRemovesOnlyThemInTheWholeTree) {
    writeText(path("m/a.manifest"), "");
    writeText(path("m/a.bundle"), "");
    writeText(path("m/s/b.manifest"), "");
    writeText(path("m/s/c.manifest.bak"), "");
    writeText(path("m/s/d.MANIFEST"), "");
    FileTools::DeleteManifestFiles(path("m"));
    EXPECT_EQ(filesUnder(path("m")), (std::vector<std::string>{"a.bundle", "s/", "s/c.manifest.bak", "s/d.MANIFEST"}));
}

TEST_F(FileToolsTest, ExternalStorageOffAndroidLogsItsErrorAndGivesEmptyText) {
    EXPECT_EQ(FileTools::GetExternalStorageDirectory(), "");
    EXPECT_EQ(m_log->count(engine::LogLevel::Error), 1);
}

TEST_F(FileToolsTest, DeleteFilesBySuffixKeepsFolders) {
    writeText(path("d/a.manifest"), "");
    writeText(path("d/a.bundle"), "");
    writeText(path("d/s/b.manifest"), "");
    writeText(path("d/s/c.MANIFEST"), "");
    FileTools::DeleteFiles(path("d"), std::vector<std::string>{".manifest"});
    EXPECT_EQ(filesUnder(path("d")), (std::vector<std::string>{"a.bundle", "s/", "s/c.MANIFEST"}));
    FileTools::DeleteFiles(path("d"), std::nullopt);
    EXPECT_EQ(filesUnder(path("d")), (std::vector<std::string>{"s/"}));
    FileTools::DeleteFiles(std::nullopt, std::nullopt);
}

TEST_F(FileToolsTest, GetAllFilePathFilters) {
    writeText(path("g/One.LUA"), "");
    writeText(path("g/sub/two.lua"), "");
    writeText(path("g/sub/three.txt"), "");
    auto run = [&](std::optional<std::vector<std::string>> filter, bool ends) {
        std::vector<std::string> list;
        FileTools::GetAllFilePath(path("g"), list, filter, ends);
        for (auto& p : list) p = p.substr(path("g").size() + 1);
        return sorted(list);
    };
    EXPECT_EQ(run(std::nullopt, false), (std::vector<std::string>{"One.LUA", "sub/three.txt", "sub/two.lua"}));
    EXPECT_EQ(run(std::vector<std::string>{".lua"}, true), (std::vector<std::string>{"One.LUA", "sub/two.lua"}));
    EXPECT_EQ(run(std::vector<std::string>{".LUA"}, true), std::vector<std::string>{}) << "capitals never match ends";
    EXPECT_EQ(run(std::vector<std::string>{".LUA"}, false), (std::vector<std::string>{"One.LUA", "sub/two.lua"}));
    std::vector<std::string> untouched{"x"};
    FileTools::GetAllFilePath(std::nullopt, untouched, std::nullopt, false);
    EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(FileToolsTest, SplitMatchesSplitToolAndJoinRestoresTheFile) {
    std::string src = path("res.bin");
    std::string data = randomText(5000, 1);
    writeText(src, data);
    FileTools::FileSplit(src, 2, false);
    // The same cut made by the real tool.
    ASSERT_EQ(runCommand("cd " + quote(path("")) + " && split -b 2048 -d -a 1 res.bin tool."), 0);
    for (int i = 1; i <= 3; ++i) {
        std::string piece = src + "@_" + std::to_string(i) + ".split";
        EXPECT_EQ(readText(piece), readText(path("tool." + std::to_string(i - 1)))) << i;
    }
    EXPECT_EQ(fs::file_size(src + "@_3.split"), 904u);
    EXPECT_FALSE(fs::exists(src + "@_4.split"));
    EXPECT_EQ(readText(src + "_splitInfo.split"),
              "res.bin@_1.split\nres.bin@_2.split\nres.bin@_3.split\nmd5:" + md5sumOf(src) + "\n");

    fs::remove(src);
    std::vector<std::string> pieces{src + "@_1.split", src + "@_2.split", src + "@_3.split"};
    EXPECT_TRUE(FileTools::FileCombine(pieces, true));
    EXPECT_EQ(readText(src), data);
    for (const auto& p : pieces) EXPECT_FALSE(fs::exists(p));
}

TEST_F(FileToolsTest, SplitEdgeCases) {
    writeText(path("empty.bin"), "");
    FileTools::FileSplit(path("empty.bin"), 4, false);
    EXPECT_EQ(readText(path("empty.bin_splitInfo.split")), "md5:d41d8cd98f00b204e9800998ecf8427e\n");
    EXPECT_FALSE(fs::exists(path("empty.bin@_1.split")));

    writeText(path("one.bin"), randomText(3000, 2));
    FileTools::FileSplit(path("one.bin"), 0, true);
    EXPECT_FALSE(fs::exists(path("one.bin"))) << "source deleted on request";
    EXPECT_EQ(fs::file_size(path("one.bin@_1.split")), 1024u) << "one block per piece for _kblen <= 1";
    EXPECT_EQ(fs::file_size(path("one.bin@_3.split")), 952u);

    FileTools::FileSplit(std::nullopt, 2, false);
    FileTools::FileSplit(path("none.bin"), 2, false);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "文件分割路径有误~"), 2);
}

TEST_F(FileToolsTest, NewSplitDeletesOnlyNumberedPiecesInTheSameFolder) {
    std::string src = path("data.bin");
    writeText(src, randomText(1500, 3));
    writeText(path("data.bin@_7.split"), "old piece");
    writeText(path("sub/data.bin@_1.split"), "other folder");
    writeText(path("data.bin@_x.split"), "not numbered");
    writeText(path("mydata.bin@_1.split"), "other file");
    writeText(path("data.bin@_2.txt"), "other suffix");
    FileTools::FileSplit(src, 1, false);
    EXPECT_FALSE(fs::exists(path("data.bin@_7.split")));
    for (const char* keep : {"sub/data.bin@_1.split", "data.bin@_x.split", "mydata.bin@_1.split", "data.bin@_2.txt"})
        EXPECT_TRUE(fs::exists(path(keep))) << keep;
    EXPECT_EQ(fs::file_size(path("data.bin@_2.split")), 476u);
}

TEST_F(FileToolsTest, CombineFailsOnAMissingPieceOrAWrongDigestAndReplacesNothing) {
    std::string src = path("pack.bin");
    std::string data = randomText(4000, 4);
    writeText(src, data);
    FileTools::FileSplit(src, 1, false);
    std::vector<std::string> pieces;
    for (int i = 1; i <= 4; ++i) pieces.push_back(src + "@_" + std::to_string(i) + ".split");

    auto missing = pieces;
    missing[2] = src + "@_9.split";
    EXPECT_FALSE(FileTools::FileCombine(missing, true));
    EXPECT_EQ(readText(src), data) << "the target is untouched";
    for (const auto& p : pieces) EXPECT_TRUE(fs::exists(p)) << "no piece is deleted on failure";

    auto swapped = pieces;
    std::swap(swapped[0], swapped[1]);
    int notices = 0;
    EXPECT_FALSE(FileTools::FileCombine(swapped, true, [&] { ++notices; }));
    EXPECT_EQ(notices, 0) << "a wrong digest is not a full disk";
    EXPECT_EQ(readText(src), data);

    fs::remove(src + "_splitInfo.split");
    EXPECT_FALSE(FileTools::FileCombine(pieces, false)) << "no digest to check against";
    EXPECT_TRUE(FileTools::FileCombine(std::vector<std::string>{}, false));
    EXPECT_TRUE(FileTools::FileCombine(std::nullopt, false));
}

TEST_F(FileToolsTest, CombineOnAFullDiskNoticesAndLeavesNoHalfFile) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    std::string src = path("big.bin");
    std::string data = randomText(3000, 6);
    writeText(src, data);
    FileTools::FileSplit(src, 1, false);
    // The join writes through "<target>.combine-tmp"; send that to /dev/full.
    fs::create_symlink("/dev/full", src + ".combine-tmp");
    int notices = 0;
    EXPECT_FALSE(
        FileTools::FileCombine(std::vector<std::string>{src + "@_1.split", src + "@_2.split", src + "@_3.split"}, true,
                               [&] { ++notices; }));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(readText(src), data);
    EXPECT_TRUE(fs::exists(src + "@_1.split"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(src + ".combine-tmp")));
    EXPECT_TRUE(fs::exists("/dev/full"));
}

TEST_F(FileToolsTest, CombineAsyncReportsItsResult) {
    std::string src = path("async.bin");
    writeText(src, randomText(2500, 5));
    FileTools::FileSplit(src, 1, false);
    std::vector<std::string> pieces{src + "@_1.split", src + "@_2.split", src + "@_3.split"};
    for (bool expectOk : {true, false}) {
        if (!expectOk) pieces.push_back(src + "@_4.split");
        auto result = std::make_shared<std::promise<bool>>();
        auto f = result->get_future();
        FileTools::FileCombineAsync(pieces, false, [result](bool ok) { result->set_value(ok); });
        ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
        EXPECT_EQ(f.get(), expectOk);
    }
}

TEST_F(FileToolsTest, CheckMd5AsyncCountsEveryFileAndSkipsMissingOnes) {
    writeText(path("m/a"), "alpha");
    writeText(path("m/b"), "");
    std::vector<std::string> list{path("m/a"), path("m/missing"), path("m/b")};
    auto counts = std::make_shared<std::vector<int>>();
    auto done = std::make_shared<std::promise<FileTools::Md5Dictionary>>();
    auto f = done->get_future();
    FileTools::CheckMd5Async(
        list, [done](const FileTools::Md5Dictionary& d) { done->set_value(d); },
        [counts](int n) { counts->push_back(n); },
        [done](const std::string& e) { done->set_exception(std::make_exception_ptr(std::runtime_error(e))); });
    ASSERT_EQ(f.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    auto digests = f.get();
    EXPECT_EQ(*counts, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(digests.size(), 2u);
    EXPECT_EQ(digests[path("m/a")], md5sumOf(path("m/a")));
    EXPECT_EQ(digests[path("m/b")], "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(FileToolsTest, RsaFileWritesTheEncodedCopy) {
    writeText(path("plain.bytes"), "patch bytes");
    FileTools::RSAFile(path("plain.bytes"), path("out/copy.bytes"));
    EXPECT_EQ(readText(path("out/copy.bytes")), "patch bytes");
    FileTools::RSAFile(path("absent.bytes"), path("out/x"));
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "[" + path("absent.bytes") + "] not exists."), 1);
}

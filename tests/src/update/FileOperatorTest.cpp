// The save-folder file operator.
#include "TestHelpers.h"
#include "WriteFaults.h"

#include "update/FileOperator.h"

#include <gtest/gtest.h>

using namespace vesk::testing;
using namespace vesk::testing::update;
using Client::Library::FileMode;
using Client::Library::FileOperator;
namespace fs = std::filesystem;

namespace {
class FileOperatorTest : public EngineTest {
protected:
    FileOperatorTest() { op.Init(); }
    FileOperator& op = FileOperator::Instance();
};
} // namespace

TEST_F(FileOperatorTest, PathsLiveInTheSaveFolder) {
    EXPECT_EQ(FileOperator::SaveRoot(), engine::Application::persistentDataPath() + "/Saved/");
    EXPECT_EQ(op.FilePath("ids.txt"), engine::Application::persistentDataPath() + "/Saved//ids.txt");
    EXPECT_TRUE(fs::is_directory(FileOperator::SaveRoot()));
    EXPECT_FALSE(op.HasSavedFile("ids.txt"));
    writeText(op.FilePath("ids.txt"), "abc");
    EXPECT_TRUE(op.HasSavedFile("ids.txt"));
    EXPECT_EQ(op.ReadFileBytes("ids.txt"), toBytes("abc"));
    op.DeleteFile("ids.txt");
    op.DeleteFile("ids.txt");
    EXPECT_FALSE(op.HasSavedFile("ids.txt"));
    EXPECT_THROW(op.ReadFileBytes("ids.txt"), std::exception);
}

TEST_F(FileOperatorTest, SaveLimitedLineDataKeepsTheLastLines) {
    op.SaveLimitedLineData("s.txt", "one", 3);
    EXPECT_EQ(readText(op.FilePath("s.txt")), "one\n");
    op.SaveLimitedLineData("s.txt", "two", 3);
    op.SaveLimitedLineData("s.txt", "three", 3);
    op.SaveLimitedLineData("s.txt", "four", 3);
    EXPECT_EQ(readText(op.FilePath("s.txt")), "two\nthree\nfour\n");
    EXPECT_EQ(m_log->count(engine::LogLevel::Info, "sessionId超出上限，需要删除的数量为1"), 1);
    writeText(op.FilePath("crlf.txt"), "a\r\nb\rc");
    op.SaveLimitedLineData("crlf.txt", "d", 10);
    EXPECT_EQ(readText(op.FilePath("crlf.txt")), "a\nb\nc\nd\n");
    op.SaveLimitedLineData("s.txt", "five", 0);
    EXPECT_EQ(readText(op.FilePath("s.txt")), "");
}

TEST_F(FileOperatorTest, NegativeLimitLeavesTheFileAsItWas) {
    writeText(op.FilePath("n.txt"), "x\ny\n");
    EXPECT_THROW(op.SaveLimitedLineData("n.txt", "z", -1), std::out_of_range);
    EXPECT_EQ(readText(op.FilePath("n.txt")), "x\ny\n");
    for (const auto& e : fs::directory_iterator(FileOperator::SaveRoot()))
        EXPECT_EQ(e.path().filename(), "n.txt") << "no temporary file is left";
}

TEST_F(FileOperatorTest, AFullDiskDuringTheRewriteKeepsTheOldLines) {
    op.SaveLimitedLineData("ids.txt", "one", 5);
    op.SaveLimitedLineData("ids.txt", "two", 5);
    {
        FullDiskUnder full(FileOperator::SaveRoot());
        EXPECT_THROW(op.SaveLimitedLineData("ids.txt", "three", 5), std::runtime_error);
        EXPECT_GT(FullDiskUnder::refused(), 0) << "the rewrite did try to write";
    }
    EXPECT_EQ(readText(op.FilePath("ids.txt")), "one\ntwo\n");
    for (const auto& e : fs::directory_iterator(FileOperator::SaveRoot()))
        EXPECT_EQ(e.path().filename(), "ids.txt") << "no temporary file is left";
}

TEST_F(FileOperatorTest, OpenersFollowTheirModes) {
    writeText(op.FilePath("w.txt"), "old content");
    {
        std::shared_ptr<FileOperator::FileStream> fs;
        auto w = op.CreateFileStreamWriter("w.txt", FileMode::CreateNew, fs);
        *w << "new";
    }
    EXPECT_EQ(readText(op.FilePath("w.txt")), "new") << "create-new replaces an existing file";
    {
        std::shared_ptr<FileOperator::FileStream> fs;
        auto w = op.CreateFileBinWriter("w.txt", FileMode::Append, fs);
        *w << "+more";
        EXPECT_EQ(fs.get(), w.get());
    }
    EXPECT_EQ(readText(op.FilePath("w.txt")), "new+more");
    std::shared_ptr<FileOperator::FileStream> fs;
    EXPECT_THROW(op.CreateFileBinReader("absent.bin", FileMode::Open, fs), std::exception);
    EXPECT_THROW(op.CreateFileBinReader("w.txt", FileMode::CreateNew, fs), std::exception);
    auto r = op.CreateFileStreamReader("made.txt", fs);
    EXPECT_TRUE(op.HasSavedFile("made.txt")) << "the reader creates a missing file";
    std::string content;
    auto b = op.CreateFileBinReader("w.txt", FileMode::Open, fs);
    std::getline(*b, content);
    EXPECT_EQ(content, "new+more");
}

#include "support/engine/EngineFixture.h"

#include "engine/core/FileUtil.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace engine;
using vesk::testing::EngineTest;

namespace {
class PrefsTest : public EngineTest {};
void writeRaw(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
} // namespace

TEST_F(PrefsTest, RoundTripThroughTheFile) {
    Prefs::setInt("LockFrame", 60);
    Prefs::setFloat("MusicVolume", 0.25f);
    Prefs::setString("Language", "简体中文");
    Prefs::setString("Empty", "");
    ASSERT_TRUE(Prefs::save());
    Prefs::reset(); // forget memory; read the file again
    EXPECT_EQ(Prefs::getInt("LockFrame"), 60);
    EXPECT_FLOAT_EQ(Prefs::getFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(Prefs::getString("Language"), "简体中文");
    EXPECT_TRUE(Prefs::hasKey("Empty"));
    EXPECT_EQ(Prefs::getString("Empty", "x"), "");
    // Types do not mix: another type's getter yields its default.
    EXPECT_EQ(Prefs::getInt("MusicVolume", -1), -1);
    EXPECT_EQ(Prefs::getString("LockFrame", "d"), "d");
    Prefs::setString("LockFrame", "now text");
    EXPECT_EQ(Prefs::getInt("LockFrame", 5), 5);
    Prefs::deleteKey("LockFrame");
    EXPECT_FALSE(Prefs::hasKey("LockFrame"));
    Prefs::deleteAll();
    EXPECT_FALSE(Prefs::hasKey("Language"));
}

TEST_F(PrefsTest, CorruptOrUnreadableFileStartsEmpty) {
    const char* bad[] = {"{not json", "[1,2,3]", "", "\x01\x02\xff"};
    for (const char* text : bad) {
        Prefs::reset();
        writeRaw(Prefs::filePath(), text);
        m_log->clear();
        EXPECT_FALSE(Prefs::hasKey("anything"));
        EXPECT_EQ(m_log->count(LogLevel::Error, "Prefs"), 1) << text;
        Prefs::setInt("k", 1); // still usable and saves over the bad file
        ASSERT_TRUE(Prefs::save());
        Prefs::reset();
        EXPECT_EQ(Prefs::getInt("k"), 1);
    }
    // Entries of unknown shape are skipped, the rest is kept.
    Prefs::reset();
    writeRaw(Prefs::filePath(), R"({"a":{"int":3},"b":{"bogus":1},"c":5,"d":{"string":"x"}})");
    EXPECT_EQ(Prefs::getInt("a"), 3);
    EXPECT_FALSE(Prefs::hasKey("b"));
    EXPECT_FALSE(Prefs::hasKey("c"));
    EXPECT_EQ(Prefs::getString("d"), "x");
}

TEST_F(PrefsTest, AtomicWriteLeavesTargetIntactOnFailure) {
    std::string target = m_dir.file("state/flag.cfg");
    ASSERT_TRUE(writeFileAtomic(target, "old"));
    EXPECT_EQ(*readFile(target), "old");
    ASSERT_TRUE(writeFileAtomic(target, "new content"));
    EXPECT_EQ(*readFile(target), "new content");
    // No temporary files are left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(m_dir.file("state"))) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
    // A target that is a folder cannot be replaced: failure, reason given.
    std::filesystem::create_directories(m_dir.file("state/dir/inner"));
    std::string err;
    EXPECT_FALSE(writeFileAtomic(m_dir.file("state/dir"), "x", &err));
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(std::filesystem::is_directory(m_dir.file("state/dir/inner")));
    // A parent that is a regular file: nothing can be created.
    EXPECT_FALSE(writeFileAtomic(m_dir.file("state/flag.cfg/sub"), "x", &err));
    EXPECT_EQ(*readFile(target), "new content");
}

TEST_F(PrefsTest, ApplicationDefaultsAndUrls) {
    EXPECT_EQ(Application::platform(), "Android");
    Application::openURL("http://127.0.0.1/x");
    EXPECT_EQ(Application::openedUrls(), std::vector<std::string>{"http://127.0.0.1/x"});
    int fired = 0;
    int id = Application::lowMemory().subscribe([&] { ++fired; });
    Application::raiseLowMemory();
    Application::lowMemory().unsubscribe(id);
    Application::raiseLowMemory();
    EXPECT_EQ(fired, 1);
}

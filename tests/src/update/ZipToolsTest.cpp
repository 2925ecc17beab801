// Zip tools on archives made by the zip tool and crafted by Python's zipfile.
#include "TestHelpers.h"

#include "update/ZipTools.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <sstream>

using namespace vesk::testing;
using namespace vesk::testing::update;
namespace fs = std::filesystem;

namespace {

// Records every hook; may decline names.
class Recorder : public UnzipCallback {
public:
    std::vector<std::string> pre, post;
    std::vector<bool> finished;
    std::set<std::string> decline;
    bool OnPreUnzip(const ZipEntry& e) override {
        pre.push_back(e.Name);
        return !decline.count(e.Name);
    }
    void OnPostUnzip(const ZipEntry& e) override { post.push_back(e.Name); }
    void OnFinished(bool r) override { finished.push_back(r); }
};

// Crafted archives: entries given as name=content, "name->target" for a
// symlink; '#' in a name becomes a NUL byte in the stored name.
const char* kPythonCraft = R"PY(
import sys, zipfile
out = sys.argv[1]
with zipfile.ZipFile(out, 'w') as z:
    for item in sys.argv[2:]:
        if '->' in item:
            name, target = item.split('->', 1)
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            z.writestr(info, target)
        else:
            name, content = item.split('=', 1)
            z.writestr(zipfile.ZipInfo(name.replace('#', '%')), content)
data = open(out, 'rb').read().replace(b'%', b'\0')
open(out, 'wb').write(data)
)PY";

class ZipToolsTest : public EngineTest {
protected:
    std::string work(const std::string& rel = {}) const { return m_dir.file("work/" + rel); }

    // tree/ with a.txt, b/c.txt, b/d/e.txt and the empty folder f/, zipped by the zip tool.
    std::string makeTree(const std::string& zipName, const std::string& extra = {}) {
        writeText(work("tree/a.txt"), "alpha");
        writeText(work("tree/b/c.txt"), "charlie");
        writeText(work("tree/b/d/e.txt"), randomText(5000, 9));
        fs::create_directories(work("tree/f"));
        std::string zip = work(zipName);
        EXPECT_EQ(runCommand("cd " + quote(work("tree")) + " && zip -q -r " + extra + " " + quote(zip) + " ."), 0);
        return zip;
    }

    std::string craft(const std::string& name, const std::vector<std::string>& specs) {
        fs::create_directories(work());
        std::string zip = work(name), args = quote(zip);
        for (const auto& s : specs) args += " " + quote(s);
        runPython(m_dir, "craft.py", kPythonCraft, args);
        EXPECT_TRUE(fs::exists(zip));
        return zip;
    }
};

} // namespace

TEST_F(ZipToolsTest, UnpacksZipToolArchivesWithEveryForm) {
    std::string zip = makeTree("tree.zip");
    std::string bytes = readText(zip);
    auto check = [&](const std::string& out) {
        EXPECT_EQ(readText(out + "/a.txt"), "alpha");
        EXPECT_EQ(readText(out + "/b/c.txt"), "charlie");
        EXPECT_EQ(readText(out + "/b/d/e.txt"), readText(work("tree/b/d/e.txt")));
        EXPECT_TRUE(fs::is_directory(out + "/f"));
    };
    Recorder r1, r2, r3, r4, r5;
    EXPECT_TRUE(ZipTools::UnzipFile(zip, work("o1"), "", &r1));
    check(work("o1"));
    EXPECT_TRUE(ZipTools::UnzipFile(zip, work("o2"), "", &r2, [](float) {}));
    check(work("o2"));
    EXPECT_TRUE(ZipTools::UnzipFile(toBytes(bytes), work("o3"), "", &r3));
    check(work("o3"));
    std::istringstream s1(bytes), s2(bytes);
    EXPECT_TRUE(ZipTools::UnzipFile(&s1, work("o4"), "", &r4));
    check(work("o4"));
    EXPECT_TRUE(ZipTools::UnzipFileAndGetProgress(&s2, work("o5"), "", &r5, nullptr));
    check(work("o5"));
    for (auto* r : {&r1, &r2, &r3, &r4, &r5}) {
        EXPECT_EQ(r->finished, std::vector<bool>{true});
        EXPECT_EQ(r->post.size(), 3u) << "OnPostUnzip for file entries only";
    }
}

TEST_F(ZipToolsTest, ProgressCountsWrittenFilesOverAllEntries) {
    // Three files and one folder entry: 0, 1/4, 2/4.
    writeText(work("p/x1"), "1");
    writeText(work("p/x2"), "2");
    writeText(work("p/x3"), "3");
    fs::create_directories(work("p/dir"));
    ASSERT_EQ(runCommand("cd " + quote(work("p")) + " && zip -q " + quote(work("p.zip")) + " x1 dir x2 x3"), 0);
    std::vector<float> progress;
    EXPECT_TRUE(ZipTools::UnzipFile(work("p.zip"), work("po"), "", nullptr, [&](float v) { progress.push_back(v); }));
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f, 0.5f}));

    Recorder declining;
    declining.decline = {"x2"};
    progress.clear();
    EXPECT_TRUE(ZipTools::UnzipFile(work("p.zip"), work("po2"), "", &declining, [&](float v) { progress.push_back(v); }));
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 0.25f})) << "a declined entry does not count";
    EXPECT_FALSE(fs::exists(work("po2/x2")));
}

TEST_F(ZipToolsTest, UnpackingOverAFolderReplacesOnlySameNames) {
    std::string zip = makeTree("tree.zip");
    writeText(work("out/a.txt"), "old alpha");
    writeText(work("out/keep.txt"), "keep");
    EXPECT_TRUE(ZipTools::UnzipFile(zip, work("out")));
    EXPECT_EQ(readText(work("out/a.txt")), "alpha");
    EXPECT_EQ(readText(work("out/keep.txt")), "keep");
}

TEST_F(ZipToolsTest, EncryptedArchiveNeedsItsPassword) {
    std::string zip = makeTree("secret.zip", "-P s3cret");
    EXPECT_TRUE(ZipTools::UnzipFile(zip, work("ok"), "s3cret"));
    EXPECT_EQ(readText(work("ok/b/c.txt")), "charlie");
    Recorder wrong, none;
    EXPECT_FALSE(ZipTools::UnzipFile(zip, work("bad"), "wrong", &wrong));
    EXPECT_EQ(wrong.finished, std::vector<bool>{false});
    EXPECT_FALSE(ZipTools::UnzipFile(zip, work("none"), "", &none, [](float) {}));
    EXPECT_EQ(none.finished, std::vector<bool>{false});
    EXPECT_GE(m_log->count(engine::LogLevel::Error, "[ZipUtility.UnzipFile]: "), 2);
}

TEST_F(ZipToolsTest, EntriesLeavingTheFolderAndLinksAreNeverWritten) {
    std::string zip = craft("evil.zip", {"good.txt=ok", "../x=escape", "/abs=absolute", "a\\..\\b=backslash",
                                         "C:/drive=drive", "sub/../../up=climb", "sub/../inside.txt=inside",
                                         "nul#tail.txt=nul", "link->/etc/passwd"});
    for (bool seekable : {false, true}) {
        std::string out = work(seekable ? "s/out" : "q/out");
        Recorder r;
        ZipTools::ProgressAction progress = [](float) {};
        EXPECT_TRUE(ZipTools::UnzipFile(zip, out, "", &r, seekable ? progress : nullptr));
        EXPECT_EQ(r.finished, std::vector<bool>{true});
        EXPECT_EQ(readText(out + "/good.txt"), "ok");
        EXPECT_EQ(readText(out + "/inside.txt"), "inside");
        std::vector<std::string> written;
        for (const auto& e : fs::recursive_directory_iterator(fs::path(out).parent_path()))
            written.push_back(fs::relative(e.path(), fs::path(out).parent_path()).string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, (std::vector<std::string>{"out", "out/good.txt", "out/inside.txt"}));
    }
    EXPECT_FALSE(fs::exists(work("x")));
    EXPECT_FALSE(fs::exists("/abs"));
}

TEST_F(ZipToolsTest, DamagedArchiveFailsCleanly) {
    std::string zip = makeTree("tree.zip");
    std::string data = readText(zip);
    std::string cut = data.substr(0, data.size() / 2);
    writeText(work("cut.zip"), cut);
    writeText(work("junk.zip"), "this is not a zip archive at all");
    for (const char* name : {"cut.zip", "junk.zip", "missing.zip"})
        for (bool seekable : {false, true}) {
            Recorder r;
            EXPECT_FALSE(ZipTools::UnzipFile(work(name), work("dmg"), "", &r, seekable ? ZipTools::ProgressAction([](float) {}) : nullptr))
                << name;
            EXPECT_EQ(r.finished, std::vector<bool>{false}) << name;
        }
    Recorder r;
    EXPECT_THROW(ZipTools::UnzipFile(toBytes("junk bytes, not a zip"), work("dmg2"), "", &r), ZipError);
    EXPECT_TRUE(r.finished.empty()) << "reader errors of the byte form reach the caller";
    Recorder empty;
    EXPECT_FALSE(ZipTools::UnzipFile(std::string(), work("x"), "", &empty));
    EXPECT_FALSE(ZipTools::UnzipFile(static_cast<std::istream*>(nullptr), work("x"), "", &empty));
    EXPECT_EQ(empty.finished, (std::vector<bool>{false, false}));
}

TEST_F(ZipToolsTest, WriteErrorEndsTheArchiveWithOneFailure) {
    std::string zip = makeTree("tree.zip");
    fs::create_directories(work("ro"));
    // "b" already exists as a file, so b/c.txt cannot be created (this works as root too).
    writeText(work("ro/b"), "a file where a folder should be");
    for (int form = 0; form < 2; ++form) {
        Recorder r;
        bool ok = form == 0 ? ZipTools::UnzipFile(zip, work("ro"), "", &r)
                            : ZipTools::UnzipFile(toBytes(readText(zip)), work("ro"), "", &r);
        EXPECT_FALSE(ok);
        EXPECT_EQ(r.finished, std::vector<bool>{false}) << "exactly once, form " << form;
    }
    EXPECT_EQ(readText(work("ro/b")), "a file where a folder should be");
}

TEST_F(ZipToolsTest, WriteIntoAReadOnlyFolderFails) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions do not stop writes (see WriteErrorEndsTheArchiveWithOneFailure)";
    std::string zip = makeTree("tree.zip");
    fs::create_directories(work("locked"));
    fs::permissions(work("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    Recorder r;
    EXPECT_FALSE(ZipTools::UnzipFile(zip, work("locked"), "", &r));
    EXPECT_EQ(r.finished, std::vector<bool>{false});
}

TEST_F(ZipToolsTest, UnzipFilesAsyncReportsProgressAndStopsAtTheFirstFailure) {
    std::string zip = makeTree("one.zip");
    fs::copy_file(zip, work("two.zip"));
    struct Run {
        std::mutex m;
        std::vector<float> progress, archive;
        int finished = 0, failed = 0;
        std::promise<void> done;
    };
    // The callbacks own the record, so a worker still unwinding never
    // touches a record the test has already dropped.
    auto start = [&](const std::vector<std::string>& paths) {
        auto run = std::make_shared<Run>();
        ZipTools::UnzipFilesAsync(
            paths, work("async"), "",
            [run] {
                run->finished++;
                run->done.set_value();
            },
            nullptr,
            [run](float p) {
                std::lock_guard<std::mutex> l(run->m);
                run->progress.push_back(p);
            },
            [run] {
                run->failed++;
                run->done.set_value();
            },
            [run](float p) { run->archive.push_back(p); });
        EXPECT_EQ(run->done.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
        return run;
    };
    {
        auto runPtr = start({zip, work("two.zip")});
        Run& run = *runPtr;
        EXPECT_EQ(run.finished, 1);
        EXPECT_EQ(run.failed, 0);
        EXPECT_EQ(run.archive, (std::vector<float>{0.0f, 0.5f}));
        ASSERT_FALSE(run.progress.empty());
        for (float p : run.progress) EXPECT_LT(p, 1.0f);
        EXPECT_GE(run.progress.back(), 0.5f);
    }
    {
        std::string third = work("three.zip");
        fs::copy_file(zip, third);
        fs::remove_all(work("async"));
        auto runPtr = start({zip, work("absent.zip"), third});
        Run& run = *runPtr;
        EXPECT_EQ(run.failed, 1);
        EXPECT_EQ(run.finished, 0);
        EXPECT_EQ(run.archive, std::vector<float>{0.0f}) << "the third archive is never opened";
        EXPECT_EQ(m_log->count(engine::LogLevel::Error, "absent.zip"), 1);
    }
    {
        auto run = start({});
        EXPECT_EQ(run->finished, 1);
    }
}

TEST_F(ZipToolsTest, ErrorEscapingACallbackOnTheWorkerCallsTheFailureOnce) {
    std::string zip = makeTree("tree.zip");
    struct Count {
        std::atomic<int> n{0};
        std::promise<void> first;
    };
    auto count = std::make_shared<Count>();
    ZipTools::UnzipFileAsync(
        zip, work("esc"), "", [] { throw std::runtime_error("finish handler broke"); }, nullptr, nullptr,
        [count] {
            if (++count->n == 1) count->first.set_value();
        });
    ASSERT_EQ(count->first.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(count->n.load(), 1);

    struct Throwing : UnzipCallback {
        void OnFinished(bool) override { throw std::runtime_error("hook broke"); }
    };
    auto second = std::make_shared<Count>();
    ZipTools::UnzipFileAsync(
        zip, work("esc2"), "", [] {}, std::make_shared<Throwing>(), nullptr,
        [second] {
            if (++second->n == 1) second->first.set_value();
        });
    ASSERT_EQ(second->first.get_future().wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_EQ(second->n.load(), 1);
}

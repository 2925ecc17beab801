// Zip tools on archives made by the zip tool and crafted by Python's zipfile.
#include "TestHelpers.h"

#include "update/ZipTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <future>
#include <mutex>
#include <sstream>
#include <streambuf>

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
// symlink, "name@0o020644=content" for a Unix mode; '#' in a name becomes a
// NUL byte in the stored name. "--eocd-count=N" writes N as the end record's
// entry count, whatever the directory holds.
const char* kPythonCraft = R"PY(
import struct, sys, zipfile
out = sys.argv[1]
count = None
items = []
nuls = []
for a in sys.argv[2:]:
    if a.startswith('--eocd-count='):
        count = int(a.split('=', 1)[1])
    else:
        items.append(a)
with zipfile.ZipFile(out, 'w') as z:
    for item in items:
        if '->' in item:
            name, target = item.split('->', 1)
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            z.writestr(info, target)
        else:
            name, content = item.split('=', 1)
            mode = None
            if '@' in name:
                name, mode = name.split('@', 1)
            if '#' in name:
                nuls.append(name)
            info = zipfile.ZipInfo(name.replace('#', '%'))
            if mode is not None:
                info.create_system = 3
                info.external_attr = (int(mode, 8) << 16)
            z.writestr(info, content)
data = open(out, 'rb').read()
for name in nuls:
    data = data.replace(name.replace('#', '%').encode(), name.replace('#', '\0').encode())
data = bytearray(data)
if count is not None:
    end = data.rfind(b'PK\x05\x06')
    struct.pack_into('<HH', data, end + 8, count, count)
open(out, 'wb').write(bytes(data))
)PY";

// A stream that cannot seek or tell (a pipe, a socket).
class PipeBuf : public std::streambuf {
public:
    explicit PipeBuf(std::string data) : m_data(std::move(data)) {}

protected:
    int_type underflow() override {
        if (m_pos >= m_data.size()) return traits_type::eof();
        // Hand out small pieces, as a pipe does.
        std::size_t n = std::min<std::size_t>(4096, m_data.size() - m_pos);
        m_chunk.assign(m_data, m_pos, n);
        m_pos += n;
        setg(m_chunk.data(), m_chunk.data(), m_chunk.data() + m_chunk.size());
        return traits_type::to_int_type(m_chunk[0]);
    }

private:
    std::string m_data, m_chunk;
    std::size_t m_pos = 0;
};

// Paths under `dir`, relative, sorted.
std::vector<std::string> treeOf(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        out.push_back(fs::relative(e.path(), dir).string() + (fs::is_symlink(e.symlink_status()) ? "@" : ""));
    std::sort(out.begin(), out.end());
    return out;
}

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
    EXPECT_TRUE(
        ZipTools::UnzipFile(work("p.zip"), work("po2"), "", &declining, [&](float v) { progress.push_back(v); }));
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
            EXPECT_FALSE(ZipTools::UnzipFile(work(name), work("dmg"), "", &r,
                                             seekable ? ZipTools::ProgressAction([](float) {}) : nullptr))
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
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permissions do not stop writes (see WriteErrorEndsTheArchiveWithOneFailure)";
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

namespace {
// Resolves when its last copy is gone: once the worker has dropped the
// callbacks that hold it, it can call none of them any more.
struct WorkerReleased {
    std::promise<void> released;
    ~WorkerReleased() { released.set_value(); }
};
} // namespace

TEST_F(ZipToolsTest, ErrorEscapingACallbackOnTheWorkerCallsTheFailureOnce) {
    std::string zip = makeTree("tree.zip");
    struct Throwing : UnzipCallback {
        void OnFinished(bool) override { throw std::runtime_error("hook broke"); }
    };
    for (int scenario = 0; scenario < 2; ++scenario) {
        auto failures = std::make_shared<std::atomic<int>>(0);
        std::future<void> released;
        {
            auto token = std::make_shared<WorkerReleased>();
            released = token->released.get_future();
            ZipTools::Action finish = [token] {};
            std::shared_ptr<UnzipCallback> hooks;
            if (scenario == 0) finish = [token] { throw std::runtime_error("finish handler broke"); };
            else hooks = std::make_shared<Throwing>();
            ZipTools::UnzipFileAsync(zip, work("esc" + std::to_string(scenario)), "", finish, hooks, nullptr,
                                     [failures, token] { ++*failures; });
        }
        // Count only after the worker is done with every callback.
        ASSERT_EQ(released.wait_for(std::chrono::seconds(60)), std::future_status::ready) << scenario;
        EXPECT_EQ(failures->load(), 1) << scenario;
    }
}

TEST_F(ZipToolsTest, SevenZipUtf8NamesAreWrittenWhateverTheLocale) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the process keeps the C locale";
    writeText(work("u/café.txt"), "café content");
    writeText(work("u/日本語/ファイル.txt"), "日本語 content");
    std::string zip = work("seven.zip");
    ASSERT_EQ(runCommand("cd " + quote(work("u")) + " && 7zz a -tzip -bd -bso0 " + quote(zip) + " café.txt 日本語"), 0);
    std::string bytes = readText(zip);
    for (int form = 0; form < 5; ++form) {
        std::string out = work("u8-" + std::to_string(form));
        Recorder r;
        std::istringstream s(bytes);
        bool ok = form == 0   ? ZipTools::UnzipFile(zip, out, "", &r)
                  : form == 1 ? ZipTools::UnzipFile(zip, out, "", &r, [](float) {})
                  : form == 2 ? ZipTools::UnzipFile(toBytes(bytes), out, "", &r)
                  : form == 3 ? ZipTools::UnzipFile(&s, out, "", &r)
                              : ZipTools::UnzipFileAndGetProgress(&s, out, "", &r, nullptr);
        EXPECT_TRUE(ok) << form;
        EXPECT_EQ(r.finished, std::vector<bool>{true}) << form;
        EXPECT_EQ(readText(out + "/café.txt"), "café content") << form;
        EXPECT_EQ(readText(out + "/日本語/ファイル.txt"), "日本語 content") << form;
        EXPECT_EQ(std::count(r.post.begin(), r.post.end(), "日本語/ファイル.txt"), 1) << form;
    }
}

TEST_F(ZipToolsTest, AnEntryWhoseNameCannotBeReadFailsTheArchiveWithAnError) {
    // Flagged as UTF-8 but holding bytes that are not UTF-8.
    std::string zip = craft("badname.zip", {"baXY.txt=lost", "ok.txt=ok"});
    std::string data = readText(zip);
    for (std::size_t at; (at = data.find("baXY")) != std::string::npos;) data.replace(at, 4, "ba\xff\xfe");
    for (const char* sig : {"PK\x03\x04", "PK\x01\x02"}) {
        auto at = data.find(sig);
        data[at + (sig[2] == 3 ? 7 : 9)] |= 0x08; // general purpose flag bit 11: UTF-8 name
    }
    writeText(zip, data);
    for (bool seekable : {false, true}) {
        Recorder r;
        EXPECT_FALSE(ZipTools::UnzipFile(zip, work(seekable ? "bn1" : "bn0"), "", &r,
                                         seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(r.finished, std::vector<bool>{false}) << seekable;
    }
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "[ZipUtility.UnzipFile]: "), 2);
}

TEST_F(ZipToolsTest, PipeEntryOfZipReadingStandardInputIsWrittenAsAFile) {
    fs::create_directories(work());
    std::string zip = work("pipe.zip");
    // zip records the mode of its standard input: a FIFO.
    ASSERT_EQ(runCommand("printf 'payload from a pipe' | zip -q - - | cat > " + quote(zip)), 0);
    ASSERT_EQ(
        runPython(m_dir, "mode.py",
                  "import sys, zipfile\nprint(oct(zipfile.ZipFile(sys.argv[1]).infolist()[0].external_attr >> 28))",
                  quote(zip)),
        "0o1\n")
        << "the entry carries a FIFO mode";
    for (bool seekable : {false, true}) {
        std::string out = work(seekable ? "p1" : "p0");
        Recorder r;
        EXPECT_TRUE(ZipTools::UnzipFile(zip, out, "", &r, seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(readText(out + "/-"), "payload from a pipe") << seekable;
        EXPECT_TRUE(fs::is_regular_file(out + "/-")) << seekable;
        EXPECT_EQ(r.post, std::vector<std::string>{"-"}) << seekable;
    }
}

TEST_F(ZipToolsTest, LinksAndDeviceEntriesAreSkippedWithAnErrorEach) {
    std::string zip = craft("special.zip",
                            {"a.txt=a", "link->/etc/passwd", "dev@0o020644=device data", "blk@0o060644=block data",
                             "fifo@0o010644=fifo data", "sock@0o140644=socket data"});
    for (bool seekable : {false, true}) {
        m_log->clear();
        std::string out = work(seekable ? "sp1" : "sp0");
        Recorder r;
        EXPECT_TRUE(ZipTools::UnzipFile(zip, out, "", &r, seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(treeOf(out), (std::vector<std::string>{"a.txt", "fifo", "sock"})) << seekable;
        EXPECT_EQ(readText(out + "/fifo"), "fifo data");
        for (const char* skipped : {"'link'", "'dev'", "'blk'"})
            EXPECT_EQ(m_log->count(engine::LogLevel::Error, skipped), 1) << skipped << " " << seekable;
    }
}

TEST_F(ZipToolsTest, NameChecksHoldWhenTheEndRecordCountDisagrees) {
    const std::vector<std::string> evil{"good.txt=ok", "a\\..\\b.txt=backslash", "link->/etc/passwd",
                                        "nul#tail.txt=nul", "../up.txt=climb"};
    for (int count : {2, 9}) {
        auto specs = evil;
        specs.push_back("--eocd-count=" + std::to_string(count));
        std::string zip = craft("count" + std::to_string(count) + ".zip", specs);
        std::string bytes = readText(zip);
        for (int form = 0; form < 5; ++form) {
            std::string out = work("c" + std::to_string(count) + "-" + std::to_string(form) + "/out");
            std::istringstream s(bytes);
            PipeBuf pipe(bytes);
            std::istream unseekable(&pipe);
            bool ok = form == 0   ? ZipTools::UnzipFile(zip, out, "")
                      : form == 1 ? ZipTools::UnzipFile(zip, out, "", nullptr, [](float) {})
                      : form == 2 ? ZipTools::UnzipFile(toBytes(bytes), out, "")
                      : form == 3 ? ZipTools::UnzipFile(&s, out, "")
                                  : ZipTools::UnzipFile(&unseekable, out, "");
            EXPECT_TRUE(ok) << count << " " << form;
            auto tree = treeOf(fs::path(out).parent_path().string());
            // Without a directory (a stream that cannot seek) a link cannot be told
            // from a file: it may come out as a plain file, never as a link.
            if (form == 4) tree.erase(std::remove(tree.begin(), tree.end(), "out/link"), tree.end());
            EXPECT_EQ(tree, (std::vector<std::string>{"out", "out/good.txt"})) << count << " " << form;
        }
    }
}

TEST_F(ZipToolsTest, LongEntryNamesUseShortTemporaryNames) {
    std::string name(250, 'n');
    std::string zip = craft("long.zip", {"dir/" + name + "=long name"});
    for (bool seekable : {false, true}) {
        std::string out = work(seekable ? "l1" : "l0");
        EXPECT_TRUE(
            ZipTools::UnzipFile(zip, out, "", nullptr, seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(readText(out + "/dir/" + name), "long name") << seekable;
        EXPECT_EQ(treeOf(out).size(), 2u) << "no temporary file is left";
    }
}

TEST_F(ZipToolsTest, InfoZipUtf8NamesAndUnicodePathFieldsAreRead) {
    writeText(work("iz/café.txt"), "info-zip café");
    writeText(work("iz/日本語/ファイル.txt"), "info-zip 日本語");
    ASSERT_EQ(runCommand("cd " + quote(work("iz")) + " && zip -q -r " + quote(work("iz.zip")) + " café.txt 日本語"), 0);
    // Stored names in CP437 with their UTF-8 form in the Unicode path field
    // (0x7075); one of them hides a backslash there.
    const char* craftUnicode = R"PY(
import struct, sys, zipfile, zlib
out = sys.argv[1]
entries = [('über.txt', 'über.txt'.encode('cp437'), 'unicode path'),
           ('a\\..\\b.txt', b'harmless.txt', 'hidden backslash')]
with zipfile.ZipFile(out, 'w') as z:
    for i, (unicode, raw, content) in enumerate(entries):
        name = unicode.encode()
        info = zipfile.ZipInfo(chr(ord('P') + i) * len(raw))
        info.extra = struct.pack('<HHBI', 0x7075, 5 + len(name), 1, zlib.crc32(raw)) + name
        z.writestr(info, content)
data = open(out, 'rb').read()
for i, (unicode, raw, content) in enumerate(entries):
    data = data.replace((chr(ord('P') + i) * len(raw)).encode(), raw)
open(out, 'wb').write(data)
)PY";
    runPython(m_dir, "unicode.py", craftUnicode, quote(work("up.zip")));
    for (bool seekable : {false, true}) {
        std::string out = work(seekable ? "izo1" : "izo0");
        EXPECT_TRUE(ZipTools::UnzipFile(work("iz.zip"), out, "", nullptr,
                                        seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(readText(out + "/café.txt"), "info-zip café") << seekable;
        EXPECT_EQ(readText(out + "/日本語/ファイル.txt"), "info-zip 日本語") << seekable;
        std::string up = work(seekable ? "up1" : "up0");
        EXPECT_TRUE(ZipTools::UnzipFile(work("up.zip"), up, "", nullptr,
                                        seekable ? ZipTools::ProgressAction([](float) {}) : nullptr));
        EXPECT_EQ(treeOf(up), std::vector<std::string>{"über.txt"}) << seekable;
        EXPECT_EQ(readText(up + "/über.txt"), "unicode path");
    }
    // Without a directory to look at, the local headers' fields decide.
    PipeBuf pipe(readText(work("up.zip")));
    std::istream unseekable(&pipe);
    EXPECT_TRUE(ZipTools::UnzipFile(&unseekable, work("up2"), ""));
    EXPECT_EQ(treeOf(work("up2")), std::vector<std::string>{"über.txt"});
}

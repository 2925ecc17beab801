// The single-file downloader against a loopback server: size and digest
// checks, HTTP and network errors, the stall checks, destroy, disk full,
// errors of the completion.
#include "TestHelpers.h"
#include "WriteFaults.h"

#include "support/engine/LoopbackServers.h"
#include "support/framework/FrameworkFixture.h"

#include "update/DownLoader.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

using namespace vesk::testing;
using namespace vesk::testing::update;
using Loader = Client::Library::DownLoader::DownLoader;
namespace fs = std::filesystem;

namespace {

class DownLoaderTest : public FrameworkTest {
protected:
    DownLoaderTest() {
        body = randomText(100000, 7);
        writeText(m_dir.file("src.bin"), body);
        md5 = md5sumOf(m_dir.file("src.bin"));
        http.server.Get("/f.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/zip");
        });
        http.server.Get("/stall.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body.size(), "application/zip",
                                     [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         if (offset == 0) return sink.write(body.data(), body.size() / 2);
                                         std::unique_lock<std::mutex> lock(m_mutex);
                                         ++m_stalled;
                                         m_wake.wait(lock, [this] { return m_release; });
                                         return false;
                                     });
        });
        http.server.Get("/endless.zip", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/zip", [this](std::size_t, httplib::DataSink& sink) {
                ++endlessChunks;
                return sink.write(body.data(), 4096);
            });
        });
        http.start();
        port = http.port();
        folder = m_dir.file("persistent/Temp/zips/foredownload/");
        Loader::MaxNoByteChecks = 900;
        Loader::StallTimeoutSeconds = 0;
        Loader::NoticeFullDisk = [this] { ++notices; };
    }
    ~DownLoaderTest() override {
        release();
        http.stop();
        Loader::NoticeFullDisk = nullptr;
        Loader::StallTimeoutSeconds = 60;
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    std::shared_ptr<Loader> make(const std::string& path, const std::string& digest, std::int64_t size) {
        return std::make_shared<Loader>(url(path), folder, digest, size);
    }
    void start(const std::shared_ptr<Loader>& d) {
        d->StartDownload([this] { ++successes; }, [this] { ++failures; });
    }
    bool pump(const std::function<bool()>& pred, long maxFrames = 3000000) {
        for (long i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            tick(0);
            if (i > 200) std::this_thread::yield();
        }
        return pred();
    }
    bool ended() const { return successes + failures > 0; }
    int stalled() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stalled;
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_release = true;
        m_wake.notify_all();
    }

    HttpServer http;
    int port = 0;
    std::string body, md5, folder;
    int successes = 0, failures = 0, notices = 0;
    std::atomic<int> endlessChunks{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_stalled = 0;
    bool m_release = false;
};

TEST_F(DownLoaderTest, ASizeAndDigestThatMatchSucceed) {
    auto d = make("/f.zip", md5, static_cast<std::int64_t>(body.size()));
    EXPECT_FALSE(d->IsStartDownload());
    EXPECT_EQ(d->GetProcess(), 0.0f);
    EXPECT_EQ(d->GetCurrentLength(), 0);
    EXPECT_EQ(d->SaveFilePath(), folder + "/f.zip");
    start(d);
    EXPECT_TRUE(d->IsStartDownload());
    EXPECT_EQ(d->GetLength(), 0);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(d->Done());
    EXPECT_EQ(d->GetLength(), 0);
    EXPECT_EQ(d->GetCurrentLength(), static_cast<std::int64_t>(body.size()));
    EXPECT_EQ(readText(folder + "/f.zip"), body);
    d->Destroy();
    EXPECT_EQ(d->GetProcess(), 0.0f);
    EXPECT_EQ(d->GetCurrentLength(), 0);
}

TEST_F(DownLoaderTest, DigestsCompareWithoutCase) {
    std::string upper = md5;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto d = make("/f.zip", upper, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(successes, 1) << "an upper-case digest names the same bytes";
}

TEST_F(DownLoaderTest, WrongDigestOrSizeFailsAndTheFileStays) {
    struct Case {
        std::string digest;
        std::int64_t size;
    } cases[] = {{"0123456789abcdef0123456789abcdef", static_cast<std::int64_t>(body.size())},
                 {md5, static_cast<std::int64_t>(body.size()) + 1},
                 {"", static_cast<std::int64_t>(body.size())}};
    for (const auto& c : cases) {
        successes = failures = 0;
        fs::remove_all(folder);
        auto d = make("/f.zip", c.digest, c.size);
        start(d);
        ASSERT_TRUE(pump([&] { return ended(); }));
        EXPECT_EQ(failures, 1);
        EXPECT_EQ(successes, 0);
        EXPECT_TRUE(fs::exists(folder + "/f.zip")) << "the owner decides what to do with it";
    }
}

TEST_F(DownLoaderTest, HttpAndNetworkErrorsFail) {
    auto missing = make("/missing.zip", md5, 1);
    start(missing);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(missing->Done()) << "an HTTP error status is done";
    failures = 0;
    auto refused = std::make_shared<Loader>("http://127.0.0.1:1/x.zip", folder, md5, 1);
    start(refused);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(refused->Done()) << "a network error is not";
}

TEST_F(DownLoaderTest, DestroyBeforeTheEndCallsNothing) {
    auto d = make("/stall.zip", md5, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(pump([&] { return stalled() == 1; }));
    d->Destroy();
    release();
    pump([&] { return false; }, 5000);
    EXPECT_EQ(successes + failures, 0);
}

TEST_F(DownLoaderTest, TheWatchdogFailsOnThe901stCheckWithoutABytes) {
    auto d = make("/stall.zip", md5, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(
        pump([&] { return stalled() == 1 && d->GetCurrentLength() == static_cast<std::int64_t>(body.size() / 2); }));
    EXPECT_TRUE(d->IsNotTimeOut()) << "the first check sees the new bytes";
    for (int i = 0; i < 900; ++i) ASSERT_TRUE(d->IsNotTimeOut()) << i;
    EXPECT_EQ(failures, 0);
    EXPECT_FALSE(d->IsNotTimeOut());
    EXPECT_EQ(failures, 1);
}

TEST_F(DownLoaderTest, TheStallTimeOutCountsRealTime) {
    Loader::StallTimeoutSeconds = 5;
    auto d = make("/stall.zip", md5, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(
        pump([&] { return stalled() == 1 && d->GetCurrentLength() == static_cast<std::int64_t>(body.size() / 2); }));
    EXPECT_TRUE(d->IsNotStalled()) << "new bytes: the clock starts here";
    tick(4.9);
    EXPECT_TRUE(d->IsNotStalled());
    EXPECT_TRUE(d->IsNotTimeOut());
    tick(0.2);
    EXPECT_FALSE(d->IsNotStalled());
    EXPECT_EQ(failures, 1);
}

// The archive is held in memory: a body past the size the update server
// listed ends the download at that size, as a failure.
TEST_F(DownLoaderTest, AnArchiveLongerThanListedEndsAtTheListedSize) {
    auto d = make("/endless.zip", md5, 100000);
    start(d);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_LE(d->GetCurrentLength(), 100000);
    EXPECT_FALSE(fs::exists(folder + "endless.zip")) << "nothing saved";
}

// An owner that does not poll gives the transfer an inactivity limit: it
// ends the request by itself, on engine time.
TEST_F(DownLoaderTest, TheTransportsInactivityLimitEndsAStalledTransfer) {
    auto d = make("/stall.zip", md5, static_cast<std::int64_t>(body.size()));
    d->SetInactivityTimeout(5);
    start(d);
    ASSERT_TRUE(
        pump([&] { return stalled() == 1 && d->GetCurrentLength() == static_cast<std::int64_t>(body.size() / 2); }));
    tick(0);
    tick(4.9);
    EXPECT_EQ(failures, 0);
    tick(0.2);
    ASSERT_TRUE(pump([&] { return ended(); }, 10));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
}

TEST_F(DownLoaderTest, ADiskFullWhileSavingNoticesThenFails) {
    fs::create_directories(folder);
    FullDiskUnder full(folder);
    auto d = make("/f.zip", md5, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, "CreateFile_Error_DiskFull_:"), 1);
}

TEST_F(DownLoaderTest, AnErrorOfTheCompletionEndsInTheFailureCallback) {
    // A folder with a file in it where the archive goes: the writer throws.
    writeText(folder + "/f.zip/inside.txt", "x");
    auto d = make("/f.zip", md5, static_cast<std::int64_t>(body.size()));
    start(d);
    ASSERT_TRUE(pump([&] { return ended(); }));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(m_log->count(engine::LogLevel::Error, ", DownLoadError:"), 1);
}

TEST_F(DownLoaderTest, NameAndExtensionComeFromTheUrl) {
    Loader d("http://h/a/b/file.name.zip", "/tmp/x", md5, 1);
    EXPECT_EQ(d.SaveFilePath(), "/tmp/x/file.name.zip");
    Loader e("http://h/a/noext", "/tmp/x", md5, 1);
    EXPECT_EQ(e.SaveFilePath(), "/tmp/x/noext");
}

} // namespace

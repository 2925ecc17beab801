// A real update against the update service on loopback, with the client
// process killed (SIGKILL) at chosen points and started again: after the
// start-up recovery the install is the old version or the new one, and the
// next run finishes the update. The client is this test program, run again
// with the child test below enabled.
#include "UpdateFixture.h"

#include "support/engine/ChildProcess.h"

#include "engine/resources/Resources.h"
#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

using namespace update_test;
using vesk::testing::update::readText;
using vesk::testing::update::writeText;
namespace fs = std::filesystem;

namespace {

const char* kDirVar = "VESK_UPDATE_CHILD_DIR";
const char* kUrlVar = "VESK_UPDATE_CHILD_URL";
const char* kModeVar = "VESK_UPDATE_CHILD_MODE"; // "update" or "recover"
const char* kKillVar = "VESK_UPDATE_CHILD_KILL"; // where an update kills itself

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class UpdateKillTest : public UpdateTest {
protected:
    struct Run {
        bool killed = false;
        int exitCode = -1;
        std::string log;
    };

    // Runs the client on the device folder dir; its output goes to a log file.
    Run runClient(const std::string& dir, const std::string& mode, const std::string& killAt) {
        vesk::testing::ChildProcess::Options options;
        options.dropEnvPrefixes = {"VESK_UPDATE_CHILD_", "GTEST_"};
        options.env = {std::string(kDirVar) + "=" + dir, std::string(kUrlVar) + "=" + server.base(),
                       std::string(kModeVar) + "=" + mode, std::string(kKillVar) + "=" + killAt};
        options.outputFile = dir + "/client-" + mode + "-" + killAt + ".log";
        const std::string exe = fs::read_symlink("/proc/self/exe").string();
        Run r;
        vesk::testing::ChildProcess client;
        if (!client.start({exe, "--gtest_filter=UpdateKillTest.DISABLED_Client", "--gtest_also_run_disabled_tests"},
                          options)) {
            r.log = client.error();
            return r;
        }
        // One run updates a few small archives on loopback: seconds at most.
        const auto end = client.wait(300);
        r.log = readText(options.outputFile);
        if (!end) {
            client.kill();
            r.log += "\n(still running after 300 s: killed by the test)";
            return r;
        }
        r.killed = !end->exited && end->signal == SIGKILL;
        r.exitCode = end->exited ? end->code : -1;
        return r;
    }

    // A device with version 1.0.0 installed.
    std::string device(const std::string& name) {
        const std::string dir = m_dir.file("devices/" + name);
        writeText(dir + "/streaming/Resources/AppVersion.txt", "1.0.0");
        writeText(dir + "/streaming/Resources/AssetsVersion.txt", "1.0.0");
        writeText(dir + "/persistent/Android/data/a.txt", "old alpha");
        writeText(dir + "/persistent/Android/c.txt", "old charlie");
        return dir;
    }

    // "old", "new" or "mixed".
    static std::string installOf(const std::string& dir) {
        const std::string p = dir + "/persistent/Android/";
        const std::string version = readText(dir + "/persistent/Documents/AssetsVersion.bytes");
        const bool old = readText(p + "data/a.txt") == "old alpha" && !fs::exists(p + "data/b.txt") &&
                         readText(p + "c.txt") == "old charlie" && (version.empty() || version == "1.0.0");
        const bool fresh = readText(p + "data/a.txt") == "alpha" && readText(p + "data/b.txt") == "bravo!" &&
                           readText(p + "c.txt") == "charlie" && version == "1.0.1";
        return old ? "old" : fresh ? "new" : "mixed";
    }
};

// The client: one run of the app on the device folder the parent names.
TEST_F(UpdateKillTest, DISABLED_Client) {
    const std::string dir = env(kDirVar);
    ASSERT_FALSE(dir.empty()) << "run by UpdateKillTest.KilledAtEachPointAndStartedAgain";
    engine::Application::setPersistentDataPath(dir + "/persistent");
    engine::Application::setStreamingAssetsPath(dir + "/streaming");
    engine::Resources::unloadAll();
    const std::string url = env(kUrlVar);
    UpdateManager::ServerUrlSource = [url] { return url; };
    freshManager();
    if (env(kModeVar) == "recover") {
        um->RecoverInstall();
        return;
    }
    const std::string killAt = env(kKillVar);
    UpdateManager::CommitStepObserver = [killAt](const std::string& step) {
        if (step == killAt) ::raise(SIGKILL);
    };
    afterTick = [this, killAt] {
        if ((killAt == "download" && um->CurNum() >= 1) || (killAt == "unpack" && um->UnzipPackRunning()))
            ::raise(SIGKILL);
    };
    ASSERT_TRUE(runUpdate());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(ui->boxes.empty());
    EXPECT_EQ(installOf(dir), "new");
}

TEST_F(UpdateKillTest, KilledAtEachPointAndStartedAgain) {
    makeVersion("1.0.1", "fore",
                {{"a.zip", {{"data/a.txt", "alpha"}, {"data/b.txt", "bravo!"}}}, {"b.zip", {{"c.txt", "charlie"}}}});
    startServer();
    for (const std::string point : {"download", "unpack", "journal", "file", "done"}) {
        SCOPED_TRACE(point);
        const std::string dir = device(point);
        const Run killed = runClient(dir, "update", point);
        ASSERT_TRUE(killed.killed) << killed.log;
        const std::size_t fetched = server.service.ArchiveRequests().size();

        const Run recovered = runClient(dir, "recover", "");
        ASSERT_EQ(recovered.exitCode, 0) << recovered.log;
        const std::string state = installOf(dir);
        EXPECT_NE(state, "mixed");
        // Once the journal is written the update is finished at the next start.
        EXPECT_EQ(state, point == "download" || point == "unpack" ? "old" : "new");
        EXPECT_FALSE(fs::exists(dir + "/persistent/Documents/updateCommit.json"));
        EXPECT_FALSE(fs::exists(dir + "/persistent/UpdateStaging/fore"));

        const Run again = runClient(dir, "update", "");
        EXPECT_EQ(again.exitCode, 0) << again.log;
        EXPECT_EQ(installOf(dir), "new");
        if (point == "download") {
            // The archive that was complete before the kill is not fetched again.
            const auto requests = server.service.ArchiveRequests();
            ASSERT_GE(requests.size(), fetched);
            EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(fetched), requests.end()),
                      std::vector<std::string>{"b.zip"});
        }
    }
}

} // namespace

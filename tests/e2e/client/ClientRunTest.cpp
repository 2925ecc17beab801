// Runs the real vesk-client process.
#include "support/engine/EngineFixture.h"

#include <filesystem>
#include <string>

using vesk::testing::commandOutput;
using vesk::testing::runCommand;
using vesk::testing::TempDir;

namespace {
std::string client() { return std::string(VESK_BINARY_DIR) + "/app/vesk-client"; }
} // namespace

TEST(ClientRun, RunsTheFramesAndExitsCleanly) {
    TempDir dir;
    std::string cmd = client() + " --frames 300 --fps 5000 --persistent " + dir.file("p") + " --streaming " +
                      dir.file("s") + " 2>&1; echo \"rc=$?\"";
    std::string out = commandOutput(cmd);
    EXPECT_NE(out.find("created VESKRoot with VESKBaseComponent"), std::string::npos) << out;
    EXPECT_NE(out.find("[boot] starting the boot"), std::string::npos) << out;
    EXPECT_NE(out.find("ran 300 frames"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("p/prefs.json"))) << "preferences are saved at exit";
}

TEST(ClientRun, RefusesBadArguments) {
    const char* bad[] = {"--frames", "--frames -3", "--frames 12x", "--bogus", "--fps"};
    for (const char* args : bad)
        EXPECT_EQ(runCommand(client() + " " + args + " >/dev/null 2>&1"), 2) << args;
}

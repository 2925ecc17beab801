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
    const char* bad[] = {"--frames", "--frames -3", "--frames 12x", "--bogus", "--fps",
                         "--screen 1170", "--screen 0x2532", "--device-type phone", "--network wifi",
                         "--orientation up", "--no-texture-format DXT1", "--device-language ''", "--device-name"};
    // Bounded and kept in a temporary folder should an argument be taken.
    TempDir dir;
    const std::string bounded =
        " --frames 1 --persistent " + dir.file("p") + " --streaming " + dir.file("s") + " ";
    for (const char* args : bad)
        EXPECT_EQ(runCommand(client() + bounded + args + " >/dev/null 2>&1"), 2) << args;
}

TEST(ClientRun, PlaysTheDeviceTheOptionsDescribe) {
    TempDir dir;
    const std::string paths = " --persistent " + dir.file("p") + " --streaming " + dir.file("s");
    std::string out = commandOutput(client() + " --frames 2" + paths +
                                    " --device-name 'Tab ü' --device-model M1 --device-type desktop"
                                    " --device-os 'iOS 17.2' --device-language ChineseSimplified --screen 1170x2532"
                                    " --orientation landscape --network carrier --no-texture-format ASTC_4x4"
                                    " 2>&1; echo \"rc=$?\"");
    EXPECT_NE(out.find("device 'Tab ü', model 'M1', Desktop, OS 'iOS 17.2', language 'ChineseSimplified', "
                       "screen 1170x2532"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;

    // Without the options the host plays its default handheld device.
    out = commandOutput(client() + " --frames 2" + paths + " 2>&1");
    EXPECT_NE(out.find("device 'vesk-headless', model 'Headless Device', Handheld,"), std::string::npos) << out;
}

TEST(ClientRun, NamesTheBadDeviceValueAndListsTheDeviceOptions) {
    TempDir dir;
    std::string out = commandOutput(client() + " --frames 1 --persistent " + dir.file("p") + " --streaming " +
                                    dir.file("s") + " --screen 1170 2>&1 >/dev/null");
    EXPECT_NE(out.find("vesk-client: --screen wants WIDTHxHEIGHT, got '1170'"), std::string::npos) << out;
    out = commandOutput(client() + " --help");
    for (const char* option : {"--device-name", "--device-type", "--screen", "--orientation", "--network",
                               "--no-texture-format"})
        EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
}

// Runs the real vesk-client process: its frames, its command line and the
// folders it is given, each refused before the engine starts.
#include "support/engine/EngineFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

using vesk::testing::commandOutput;
using vesk::testing::runCommand;
using vesk::testing::TempDir;

namespace {
namespace fs = std::filesystem;

// The build's macro becomes a std::string here, so the tests can append options to it with +.
std::string client() { return std::string(VESK_CLIENT); }

// The packed sample game, its app configuration without a server.
std::string packedGame(const TempDir& dir) {
    // The copy always goes to "s" inside dir, and fs::copy without an overwrite option fails on
    // files that already exist. Call this once per TempDir and reuse the returned path.
    const std::string to = dir.file("s");
    fs::copy(fs::path(VESK_SAMPLE_DIR) / "v1" / "streaming", to, fs::copy_options::recursive);
    return to;
}
} // namespace

TEST(ClientRun, RunsTheFramesAndSaysWhereTheBootStopped) {
    TempDir dir;
    const std::string s = packedGame(dir);
    // Both output streams are merged and the exit status is appended as text, because the checks
    // only search one captured string. Nothing runs between the client and echo, so $? is the
    // client's own status.
    std::string cmd = client() + " --manual-clock --frames 30 --persistent " + dir.file("p") + " --streaming " + s +
                      " 2>&1; echo \"rc=$?\"";
    std::string out = commandOutput(cmd);
    EXPECT_NE(out.find("created VESKRoot with VESKBaseComponent"), std::string::npos) << out;
    EXPECT_NE(out.find("[boot] starting the boot"), std::string::npos) << out;
    EXPECT_NE(out.find("ran 30 frames"), std::string::npos) << out;
    // Half a second of game time: still on the health notice.
    EXPECT_NE(out.find("vesk-client: boot stopped: in VESKYXJKTipsState after \"health advice\" (30 frames ran out)"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rc=1"), std::string::npos) << "no boot is no success: " << out;
    // The test never makes the folder p, so this also shows that the client created it and that a
    // run ending with status 1 still saves.
    EXPECT_TRUE(fs::exists(dir.file("p/prefs.json"))) << "preferences are saved at exit";
}

TEST(ClientRun, RefusesBadArguments) {
    TempDir dir;
    // A bad option that were taken would run one frame, not for ever.
    const std::string folders = " --manual-clock --frames 1 --persistent " + dir.file("p") + " --streaming " +
                                packedGame(dir);
    // args is pasted into a shell command, so '' stands for one empty argument. says is a piece of
    // the expected message, which may go on after it.
    struct Case {
        const char* args;
        const char* says;
    };
    // Many values sit at the edge of a check. 99999999999999999999 is above the largest 64-bit
    // integer, 12x starts with good digits, 0 and 100001 lie just outside 1 to 100000, nan is a
    // valid floating-point spelling that a plain "less than zero" test lets through, and 0x2532
    // has the right shape but a zero width.
    const Case bad[] = {
        {"--frames", "--frames needs a value"},
        {"--frames -3", "--frames wants a whole number"},
        {"--frames 12x", "--frames wants a whole number"},
        {"--frames 99999999999999999999", "--frames wants a whole number"},
        {"--bogus", "unknown argument '--bogus'"},
        {"--fps", "--fps needs a value"},
        {"--fps 0", "--fps wants a whole number from 1 to 100000"},
        {"--fps 100001", "--fps wants a whole number from 1 to 100000"},
        {"--fps 99999999999999", "--fps wants a whole number from 1 to 100000, got '99999999999999'"},
        {"--give-up-after -1", "--give-up-after wants seconds"},
        {"--give-up-after soon", "--give-up-after wants seconds"},
        {"--give-up-after nan", "--give-up-after wants seconds"},
        {"--press", "--press needs a value"},
        {"--press ''", "--press wants a button label"},
        {"--until ''", "--until wants a text"},
        {"--script", "--script needs a value"},
        {"--screen 1170", "--screen wants WIDTHxHEIGHT, got '1170'"},
        {"--screen 0x2532", "--screen wants WIDTHxHEIGHT, got '0x2532'"},
        {"--device-type phone", "--device-type wants handheld, desktop, console or unknown, got 'phone'"},
        {"--network wifi", "--network wants none, carrier or lan, got 'wifi'"},
        {"--orientation up", "--orientation wants portrait or landscape, got 'up'"},
        {"--no-texture-format DXT1", "--no-texture-format: unknown format 'DXT1'"},
        {"--device-language ''", "--device-language wants a language name"},
        {"--device-name", "--device-name needs a value"},
    };
    for (const auto& c : bad) {
        // The case goes last on the command line, so a bare option such as --frames finds nothing
        // after it to take as its value. The valid --frames 1 in folders comes earlier and must
        // not hide a bad one that follows.
        const std::string out = commandOutput(client() + folders + " " + c.args + " 2>&1; echo \"rc=$?\"");
        EXPECT_NE(out.find("rc=2"), std::string::npos) << c.args << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
        EXPECT_EQ(out.find("[boot]"), std::string::npos) << "refused before the engine starts: " << c.args;
    }
}

TEST(ClientRun, RefusesAStreamingFolderThatIsNoPackedGameAndCreatesNothing) {
    TempDir dir;
    fs::create_directories(dir.file("empty"));
    std::ofstream(dir.file("file")) << "x";
    // Three ways to miss: a name that does not exist, a folder with nothing in it, and a plain
    // file where a folder is expected.
    const std::string folders[] = {"typo", "empty", "file"};
    for (const auto& f : folders) {
        // The cd lets the folders be given as relative names, so the message can be matched with
        // the name exactly as it was typed.
        const std::string out = commandOutput("cd '" + dir.str() + "' && '" + client() +
                                              "' --persistent p --streaming " + f + " --frames 5 2>&1; echo \"rc=$?\"");
        EXPECT_NE(out.find("vesk-client: " + f + "/ is not a packed game (no Resources/)"), std::string::npos) << out;
        EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
    }
    EXPECT_FALSE(fs::exists(dir.file("typo"))) << "a folder the client reads is never created";
    EXPECT_FALSE(fs::exists(dir.file("empty/Resources")));
    // The in-app folder given on its own is checked instead.
    const std::string out = commandOutput(client() + " --persistent " + dir.file("p") + " --streaming " +
                                          dir.file("empty") + " --resources " + dir.file("nowhere") +
                                          " --frames 5 2>&1; echo \"rc=$?\"");
    EXPECT_NE(out.find(dir.file("nowhere") + "/ is not a folder (--resources)"), std::string::npos) << out;
    EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
}

TEST(ClientRun, RefusesAPersistentFolderItCannotWrite) {
    TempDir dir;
    const std::string s = packedGame(dir);
    std::ofstream(dir.file("afile")) << "x";
    // A path below a plain file, a new folder under /proc, and /proc itself. The last one already
    // exists, so a successful "create if missing" proves nothing about writing there. None of the
    // three depends on permission bits, which would not stop a test run as root.
    const std::string folders[] = {dir.file("afile/p"), "/proc/vesk", "/proc"};
    for (const auto& p : folders) {
        const std::string out = commandOutput(client() + " --persistent " + p + " --streaming " + s +
                                              " --frames 5 2>&1; echo \"rc=$?\"");
        EXPECT_NE(out.find("vesk-client: " + p + "/ cannot hold the client's files (--persistent)"), std::string::npos)
            << out;
        EXPECT_NE(out.find("rc=2"), std::string::npos) << out;
        // The refusal has to be the client's own message; an exception that escaped would usually
        // show its type name in the output.
        EXPECT_EQ(out.find("filesystem_error"), std::string::npos) << out;
    }
    // A fresh folder is made, and the client runs.
    const std::string out = commandOutput(client() + " --persistent " + dir.file("new/p") + " --streaming " + s +
                                          " --manual-clock --frames 2 2>&1; echo \"rc=$?\"");
    EXPECT_NE(out.find("ran 2 frames"), std::string::npos) << out;
    // Neither new nor new/p existed before, so the missing parent was made as well.
    EXPECT_TRUE(fs::is_directory(dir.file("new/p")));
}

TEST(ClientRun, PlaysTheDeviceTheOptionsDescribe) {
    TempDir dir;
    const std::string paths = " --persistent " + dir.file("p") + " --streaming " + packedGame(dir);
    // The single quotes keep values with spaces as one argument, and the ü checks that a non-ASCII
    // name comes through unchanged. Orientation, network and texture format are not in the line
    // matched below; for them the test shows only that the options are accepted, since a refusal
    // would end with 2 and not 1.
    std::string out = commandOutput(client() + " --manual-clock --frames 2" + paths +
                                    " --device-name 'Tab ü' --device-model M1 --device-type desktop"
                                    " --device-os 'iOS 17.2' --device-language ChineseSimplified --screen 1170x2532"
                                    " --orientation landscape --network carrier --no-texture-format ASTC_4x4"
                                    " 2>&1; echo \"rc=$?\"");
    EXPECT_NE(out.find("device 'Tab ü', model 'M1', Desktop, OS 'iOS 17.2', language 'ChineseSimplified', "
                       "screen 1170x2532"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("rc=1"), std::string::npos) << "two frames are no boot: " << out;

    // Without the options the host plays its default handheld device.
    out = commandOutput(client() + " --manual-clock --frames 2" + paths + " 2>&1");
    // This run uses the same persistent folder as the first, so it also shows that the device
    // described there was not remembered. The match stops after the device type and leaves the
    // rest of the line open.
    EXPECT_NE(out.find("device 'vesk-headless', model 'Headless Device', Handheld,"), std::string::npos) << out;
}

TEST(ClientRun, NamesTheBadDeviceValueAndListsTheDeviceOptions) {
    TempDir dir;
    // The order of the redirections matters: standard error goes to the captured output first, and
    // only then is standard output dropped, so the message must come on standard error. The folder
    // "s" is never filled here, yet the bad --screen value must still be named.
    std::string out = commandOutput(client() + " --frames 1 --persistent " + dir.file("p") + " --streaming " +
                                    dir.file("s") + " --screen 1170 2>&1 >/dev/null");
    EXPECT_NE(out.find("vesk-client: --screen wants WIDTHxHEIGHT, got '1170'"), std::string::npos) << out;
    // Help is asked for with no folders at all, so it must not depend on them.
    out = commandOutput(client() + " --help");
    for (const char* option :
         {"--device-name", "--device-type", "--screen", "--orientation", "--network", "--no-texture-format"})
        EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
}

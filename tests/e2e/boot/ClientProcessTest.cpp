// vesk-client as a process on the manual clock against the devserver (a
// process too, on loopback ports it chose): what the terminal shows, the
// exit codes and the line naming what stopped a boot, buttons pressed by
// --press and by keys on a terminal, --give-up-after, interrupts, and Lua
// files run with --script.
#include "Devserver.h"
#include "support/engine/ChildProcess.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace boot_test {

namespace fs = std::filesystem;

namespace {
// Counts matches that do not overlap, since the search goes on behind the end of each one: "aa" is
// in "aaaa" twice. `what` must not be empty, or the search would stay at one position for ever.
int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}
// Where `what` first shows; npos when never.
std::size_t at(const std::string& text, const std::string& what) { return text.find(what); }
} // namespace

// Each test gets its own folder, and a test first calls serve, serverDown or install, which put
// the game there, then run or start. The members are destroyed in reverse order, so the devserver
// goes before the folder that holds its configuration files.
class ClientProcessTest : public ::testing::Test {
protected:
    // The packed sample game with the app configuration's keys replaced.
    void install(const nlohmann::json& config) {
        // Call this once per test: without an overwrite option fs::copy throws when it meets a
        // file that is already there.
        fs::copy(fs::path(VESK_SAMPLE_DIR) / "v1" / "streaming", m_dir.file("streaming"), fs::copy_options::recursive);
        std::ifstream in(std::string(VESK_SOURCE_DIR) + "/samples/game/config/appConfig.json");
        nlohmann::json app = nlohmann::json::parse(in);
        // Only the top-level keys given are replaced or added; the rest of the sample's
        // configuration stays as it is.
        for (auto& [k, v] : config.items()) app[k] = v;
        std::ofstream(m_dir.file("app.json")) << app.dump(-1, ' ', true);
        // The packed configuration is one base64 line, as -w 0 turns wrapping off. ASSERT macros
        // return from the function they stand in, so install, serve and serverDown have to return
        // void.
        ASSERT_EQ(vesk::testing::runCommand("base64 -w 0 '" + m_dir.file("app.json") + "' > '" +
                                            m_dir.file("streaming/Resources/appConfig.txt") + "'"),
                  0);
    }
    // A devserver with the sample game's data, the game service's faults
    // given; the sample game installed against it.
    void serve(const nlohmann::json& gameFaults = nlohmann::json::array(),
               const nlohmann::json& updateConfig = nlohmann::json()) {
        std::ifstream in(std::string(VESK_SOURCE_DIR) + "/samples/game/server/game-config.json");
        nlohmann::json game = nlohmann::json::parse(in);
        // Set even when no faults are given: the empty array then takes the place of whatever the
        // sample file lists.
        game["faults"] = gameFaults;
        std::ofstream(m_dir.file("game-config.json")) << game.dump(2);
        // Port 0 lets the system pick a free port, so the real numbers have to be asked from the
        // running server below.
        std::string args = "--host 127.0.0.1 --port 0 --game-config '" + m_dir.file("game-config.json") + "'";
        // The default argument is a null json and means the plain updates folder. Any other value
        // goes into a configuration file, with the root added to a copy because the parameter is
        // const.
        if (updateConfig.is_null()) {
            args += " --updates-root '" + std::string(VESK_SAMPLE_DIR) + "/updates'";
        } else {
            nlohmann::json u = updateConfig;
            u["root"] = std::string(VESK_SAMPLE_DIR) + "/updates";
            std::ofstream(m_dir.file("updates-config.json")) << u.dump(2);
            args += " --updates-config '" + m_dir.file("updates-config.json") + "'";
        }
        m_server = std::make_unique<Devserver>(args);
        const int http = m_server->port("http");
        const int bus = m_server->port("bus");
        ASSERT_GT(http, 0);
        // The client's configuration can be written only now, since it needs the ports the
        // devserver has chosen.
        install({{"server", "http://127.0.0.1:" + std::to_string(http) + "/game"}, {"chatPort", std::to_string(bus)}});
    }
    // The sample game against a port where nothing listens.
    void serverDown() {
        // A devserver is started just to get a port number that was free a moment ago; the end of
        // the block stops it, and the number outlives it.
        int port = 0;
        {
            Devserver gone;
            port = gone.port("http");
            ASSERT_GT(port, 0);
        } // stopped: nothing listens there now
        install({{"server", "http://127.0.0.1:" + std::to_string(port) + "/game"}});
    }
    // Both folders are the same for every run within a test, so a second run finds what the first
    // one saved. The space at the end separates these words from the arguments that follow.
    std::string folders() const {
        return "--manual-clock --persistent '" + m_dir.file("persistent") + "' --streaming '" +
               m_dir.file("streaming") + "' ";
    }
    // Runs the client to its end; returns its exit status, its output in `out`.
    int run(const std::string& args, std::string& out) {
        // args goes to the shell as it is, so a value with spaces or brackets needs its own
        // quotes. 2>&1 stands after the file redirection, so errors land in the same file, in
        // order with the other output.
        const std::string cmd = "'" + std::string(VESK_CLIENT) + "' " + folders() + args + " > '" +
                                m_dir.file("out.txt") + "' 2>&1";
        const int rc = vesk::testing::runCommand(cmd);
        std::ifstream f(m_dir.file("out.txt"));
        // assign drops the text of an earlier run, and the shell has truncated out.txt too, so
        // `out` holds the last run alone.
        out.assign(std::istreambuf_iterator<char>(f), {});
        return rc;
    }
    // The client started with these arguments (shell words after the
    // folders), its output read as it comes; on a terminal that is also its
    // standard input when asked.
    bool start(vesk::testing::ChildProcess& client, const std::string& args, bool terminal = false) {
        vesk::testing::ChildProcess::Options o;
        o.terminal = terminal;
        // With exec the shell is replaced by the client, so a signal sent to the child reaches the
        // client and the exit code is the client's own.
        return client.start({"/bin/sh", "-c", "exec '" + std::string(VESK_CLIENT) + "' " + folders() + args}, o);
    }
    // A Lua file for --script.
    std::string script(const std::string& name, const std::string& text) {
        // The full path is returned because the client's messages about a script name it, and the
        // tests search for that path.
        const std::string path = m_dir.file(name);
        std::ofstream(path) << text;
        return path;
    }
    vesk::testing::TempDir m_dir;
    std::unique_ptr<Devserver> m_server;
};

TEST_F(ClientProcessTest, AServerThatIsDownEndsInTheConnectErrorBoxWithItsButtons) {
    serverDown();
    std::string out;
    // --until is met by the text of the Cancel button, which shows with the error panel. The run
    // therefore ends with 0 although the boot itself got nowhere.
    EXPECT_EQ(run("--frames 3000 --until Cancel", out), 0) << out;
    EXPECT_NE(out.find("[UIHealthAdvice] 健康游戏忠告"), std::string::npos) << out;
    EXPECT_NE(out.find("首次连接服务器失败"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] 连接服务器失败，请检查网络后重试"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] [ Retry ]"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIStartConnectErrorPanel] [ Cancel ]"), std::string::npos) << out;
    // The transport's cause on its own line, before the boot's line whose text stays empty.
    EXPECT_EQ(count(out, "[error] HttpAdapter: firstConnect failed (code 800): Couldn't connect to server\n"
                         "[error] 首次连接服务器失败 code = 800, msg = \n"),
              6)
        << out;
}

TEST_F(ClientProcessTest, TheManualClockRunsExactlyTheFramesAskedAndUntilReportsAMiss) {
    install({{"server", ""}});
    std::string out;
    // Status 3 stands for an --until text that had not shown when the frames ran out, unlike the 1
    // of a boot that was given up or quit.
    EXPECT_EQ(run("--frames 90 --until 大厅已就绪", out), 3) << out;
    // 90 frames / 60 per second = 1.5 s of game time.
    EXPECT_NE(out.find("ran 90 frames, 1.5"), std::string::npos) << "90 frames of 1/60 s: " << out;
    EXPECT_NE(out.find("was not reached in 90 frames"), std::string::npos) << out;
    // The line names the state the boot was in, the last step it logged and the reason the run
    // ended. 1.5 s falls inside the 2 s notice, so the health advice is still the last step.
    EXPECT_NE(out.find("boot stopped: in VESKYXJKTipsState after \"health advice\" (90 frames ran out)"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("[UIStartConnectErrorPanel]"), std::string::npos) << "the notice lasts 2 s: " << out;
}

TEST_F(ClientProcessTest, ABootThatWaitsOnAnErrorPanelGivesUpAndNamesTheFailure) {
    serverDown();
    std::string out;
    // 100000 frames at 1/60 s are about 1667 s of game time, so the 2 s limit on the panel ends
    // the run long before the frames do. Giving up is status 1.
    EXPECT_EQ(run("--frames 100000 --give-up-after 2", out), 1) << out;
    EXPECT_NE(out.find("vesk-client: boot stopped: UIStartConnectErrorPanel shown: code 800, Couldn't connect to "
                       "server (gave up after 2 s of game time)\n"),
              std::string::npos)
        << out;
    // A panel text that is missing fails here too: at() then gives npos, the largest value, which
    // is never less than the other position.
    EXPECT_LT(at(out, "[UIStartConnectErrorPanel] 连接服务器失败"), at(out, "giving up")) << out;
    // Two seconds of game time on the panel, not the 100000 frames.
    EXPECT_EQ(out.find("frames ran out"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, AnEmptyAnswerOfTheServerIsNamedAsTheCause) {
    // The list holds one fault that answers firstConnect six times. The boot tries six times
    // before it shows the panel, so each try gets the empty 500.
    serve(nlohmann::json::array(
        {{{"operation", "firstConnect"}, {"times", 6}, {"answer", {{"http", {{"status", 500}}}}}}}));
    std::string out;
    EXPECT_EQ(run("--frames 100000 --give-up-after 1", out), 1) << out;
    // Here the server does answer, so the cause is the HTTP status and the empty body and the code
    // is 811, where a refused connection gives 800.
    EXPECT_EQ(count(out, "[error] HttpAdapter: firstConnect failed (code 811): HTTP 500 with an empty body\n"), 6)
        << out;
    EXPECT_NE(out.find("boot stopped: UIStartConnectErrorPanel shown: code 811, HTTP 500 with an empty body (gave up"),
              std::string::npos)
        << out;
}

TEST_F(ClientProcessTest, CancelPressedOnAnErrorPanelQuitsWithAFailure) {
    serverDown();
    std::string out;
    // Without --give-up-after it is the press that ends the run. The reason in brackets is then
    // "quit", but the panel's failure is still named and the status is still 1.
    EXPECT_EQ(run("--frames 100000 --press Cancel", out), 1) << out;
    EXPECT_NE(out.find("pressing [Cancel] on UIStartConnectErrorPanel"), std::string::npos) << out;
    EXPECT_NE(out.find("boot stopped: UIStartConnectErrorPanel shown: code 800, Couldn't connect to server (quit)"),
              std::string::npos)
        << out;
}

TEST_F(ClientProcessTest, PressRetryWaitsForTheCountDownThenTheBootGoesOn) {
    // Six faults use up the six tries of the first round, so the panel shows once and the connect
    // after Retry gets a normal answer.
    serve(nlohmann::json::array(
        {{{"operation", "firstConnect"}, {"times", 6}, {"answer", {{"http", {{"status", 503}}}}}}}));
    std::string out;
    ASSERT_EQ(run("--frames 20000 --press Retry --until 大厅已就绪", out), 0) << out;
    // The prefix ends behind the opening bracket of a button, so whatever follows it is the
    // button's caption.
    const std::string panel = "[UIServerFullErrorPanel] [ ";
    // The retry button's first caption is the count-down, never the template's label.
    const auto first = at(out, panel);
    ASSERT_NE(first, std::string::npos) << out;
    // 13 is the length of the caption in UTF-8 bytes: one for the digit and three for each of the
    // four Chinese characters, 1 + 4 * 3.
    EXPECT_EQ(out.compare(first, panel.size() + 13, panel + "5秒后重试"), 0) << out.substr(first, 80);
    for (const char* n : {"4秒后重试", "3秒后重试", "2秒后重试", "1秒后重试"})
        EXPECT_NE(out.find(panel + n + " ]"), std::string::npos) << n << "\n" << out;
    // The caption turns into plain "Retry" when the count-down is over, so the first line with it
    // marks the moment the button can be clicked.
    const auto clickable = at(out, panel + "Retry ]");
    ASSERT_NE(clickable, std::string::npos) << out;
    EXPECT_LT(at(out, panel + "1秒后重试 ]"), clickable);
    EXPECT_LT(clickable, at(out, "pressing [Retry] on UIServerFullErrorPanel")) << "pressed once clickable: " << out;
    // --press acts a single time, although the button's caption was printed again for each second
    // of the count-down.
    EXPECT_EQ(count(out, "pressing [Retry]"), 1) << out;
    EXPECT_NE(out.find("[UILobby] 大厅已就绪"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, KeysOnATerminalPressTheShownButtonsThatCanBeClicked) {
    serve(nlohmann::json::array(
        {{{"operation", "firstConnect"}, {"times", 6}, {"answer", {{"http", {{"status", 503}}}}}}}));
    // 1000 frames a second of game time: the five seconds of the count-down last 5000 frames.
    vesk::testing::ChildProcess client;
    // The frame limit is 1000000 / 1000 = 1000 s of game time, far more than the count-down needs,
    // so only the key pressed below ends this run.
    ASSERT_TRUE(start(client, "--fps 1000 --frames 1000000", true)) << client.error();
    // On a terminal the bracket starts with the key that presses the button, here C, where piped
    // output has "[ Cancel ]".
    ASSERT_TRUE(client.waitForText("[UIServerFullErrorPanel] [C Cancel]", 60)) << client.output();
    ASSERT_TRUE(client.waitForText("[UIServerFullErrorPanel] [R 5秒后重试]", 60)) << client.output();
    // Taken while the count-down still runs and before the key is typed, as the number to compare
    // with later.
    const int connects = count(client.output(), "[boot] connecting");
    client.type("r"); // not clickable yet: nothing happens
    ASSERT_TRUE(client.waitForText("[UIServerFullErrorPanel] [R Retry]", 60)) << client.output();
    // A copy, cut below at the first "[R Retry]": only what was printed while the button could not
    // be clicked may count. A connect in that stretch would mean that the early key had worked.
    const std::string seen = client.output();
    EXPECT_EQ(count(seen.substr(0, seen.find("[R Retry]")), "[boot] connecting"), connects)
        << "a key on a button that cannot be clicked does nothing: " << seen;
    // Cancel can be clicked now, and its key has the same effect as --press Cancel: a quit with
    // status 1.
    client.type("c");
    EXPECT_EQ(client.exitCode(120), 1) << client.output();
    // The last lines may still wait in the terminal when the process has ended, so the rest is
    // read before the output is checked.
    client.readToEnd(30);
    EXPECT_NE(client.output().find("boot stopped: UIServerFullErrorPanel shown: code 503"), std::string::npos)
        << client.output();
    EXPECT_NE(client.output().find("(quit)"), std::string::npos) << client.output();
}

TEST_F(ClientProcessTest, AnInterruptEndsWith130AfterACleanQuit) {
    serverDown();
    vesk::testing::ChildProcess client;
    // Ten million frames keep the client from ending by itself before the signal arrives.
    ASSERT_TRUE(start(client, "--frames 10000000")) << client.error();
    // Waiting for the first step of the boot makes sure that the interrupt meets a client that is
    // already running its frames.
    ASSERT_TRUE(client.waitForText("[boot] health advice", 60)) << client.output();
    client.signal(SIGINT);
    // 130 is 128 + SIGINT (2), the status a shell reports for an interrupted program. The checks
    // below show that the client got there by its normal way out: it logged the quit and the exit.
    EXPECT_EQ(client.exitCode(120), 130) << client.output();
    client.readToEnd(30);
    EXPECT_NE(client.output().find("(quit requested)"), std::string::npos) << client.output();
    EXPECT_NE(client.output().find("[info] exit"), std::string::npos) << client.output();
    EXPECT_TRUE(fs::exists(m_dir.file("persistent/prefs.json"))) << "saved on the way out";
}

TEST_F(ClientProcessTest, TheUpdateScreensMessageBoxShowsItsButtonsAndIsGivenUpOn) {
    // No game faults are given, so the connect succeeds and the boot gets as far as the update
    // check. The second argument is not null, so serve starts the devserver with an updates
    // configuration file.
    serve(nlohmann::json::array(), {{"checkFaults", {{{"answer", "http500"}}}}});
    std::string out;
    EXPECT_EQ(run("--frames 100000 --give-up-after 1", out), 1) << out;
    // The line end belongs to the pattern: the button has to be a line of its own with nothing
    // behind it.
    EXPECT_NE(out.find("[UIUpdate] [ OK ]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIUpdate] [ Cancel ]\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("[UIUpdate] OK\n"), std::string::npos) << "a caption is no loose line: " << out;
    // The reason is the text of the message box, as this failure comes from the update screen and
    // not from a connect panel with a code.
    EXPECT_NE(out.find("boot stopped: UIUpdate shown: 连接服务器失败，请检查网络后重试 (gave up after 1 s"),
              std::string::npos)
        << out;
}

// ---- --script ----

TEST_F(ClientProcessTest, AScriptRunsInTheGamesLuaEnvironmentOnceTheGameHasStarted) {
    serve();
    // The script replaces ApplicationQuit with a function that prints, so the way the client ends
    // can be seen in the output. '[t] done' is printed last because --until stops the run on it.
    const std::string file = script("look.lua", R"(
local channel = Client.Library.ChannelManager.Instance.ChannelConfig
print('[t] zone ' .. tostring(Client.Library.NativeDataWrapper.ZoneTag) .. ' ' .. tostring(channel and channel.m_zoneTag))
print('[t] main ' .. tostring(package.loaded['game.main'] ~= nil))
local demo = Client.Library.LuaHelper.Instance:ReadFile('game/demo/boot.lua')
print('[t] demo packed ' .. tostring(demo ~= nil and #demo > 0))
Client.Library.ApplicationHelper.Instance.ApplicationQuit = function() print('[t] quit') end
require('game.ui').set('UILogin', 'Title', '[t] a text shown')
print('[t] a line printed after it')
print('[t] done')
)");
    std::string out;
    ASSERT_EQ(run("--frames 20000 --script '" + file + "' --until '[t] done'", out), 0) << out;
    EXPECT_NE(out.find("[script] running " + file), std::string::npos) << out;
    // The script starts only after the boot has entered the game, which is why it can use the
    // channel configuration and the loaded game modules.
    EXPECT_LT(at(out, "[boot] entering the game"), at(out, "[script] running")) << out;
    // The line ends on both sides make this a whole line, so neither a longer line nor the
    // script's path can match by chance.
    EXPECT_NE(out.find("\n[t] zone dev dev\n"), std::string::npos) << "the channel file applies: " << out;
    EXPECT_NE(out.find("\n[t] main true\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\n[t] demo packed true\n"), std::string::npos) << out;
    // Reaching the --until text goes through the application's quit as well, and the hook must not
    // be called a second time while the client shuts down.
    EXPECT_EQ(count(out, "\n[t] quit\n"), 1) << "the application quits once: " << out;
    // What the screen shows keeps its place among the lines of the same frame.
    EXPECT_NE(out.find("[UILogin] [t] a text shown\n[t] a line printed after it\n"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, ALuaErrorInTheScriptEndsTheRunWithItsTraceback) {
    serve();
    // The error stands on the second line of the file, and the message expected below carries that
    // number.
    const std::string file = script("broken.lua", "local x = 1\nerror('broken on purpose')\n");
    std::string out;
    // Status 4 is kept for errors in scripts. It wins over the 3 of a missed --until text, because
    // the run stops at the error and does not wait for the frames to run out.
    EXPECT_EQ(run("--frames 20000 --script '" + file + "' --until 大厅已就绪", out), 4) << out;
    EXPECT_NE(out.find(file + ":2: broken on purpose"), std::string::npos) << out;
    EXPECT_NE(out.find("stack traceback"), std::string::npos) << out;
    EXPECT_NE(out.find("vesk-client: the script " + file + " failed"), std::string::npos) << out;
    EXPECT_EQ(out.find("大厅已就绪"), std::string::npos) << "the run ends with the error: " << out;
}

TEST_F(ClientProcessTest, ALuaErrorInAFunctionTheScriptLeftBehindEndsTheRunToo) {
    serve();
    const std::string file = script("later.lua", R"(
local seq = Client.Library.TweenUtils.CreateSequence('script.later')
seq:AppendInterval(0.2)
seq:AppendCallback(function()
    error('broken later')
end)
seq:Play()
)");
    std::string out;
    // The script itself has returned without an error by then; the callback fails 0.2 s of game
    // time later, inside the tween update. The file and status 4 still have to be reported.
    EXPECT_EQ(run("--frames 20000 --script '" + file + "'", out), 4) << out;
    EXPECT_NE(out.find(file + ":5: broken later"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, OsExitIsAnOrderlyQuitWithItsCode) {
    serve();
    const std::string file = script("exit.lua", R"(
Client.Library.ApplicationHelper.Instance.ApplicationQuit = function() print('[t] quit') end
os.exit(7)
)");
    std::string out;
    // os.exit does not cut the process off here: its code becomes the exit status, while the quit
    // hook, the quit request and the final log line still come as in any other quit.
    EXPECT_EQ(run("--frames 20000 --script '" + file + "'", out), 7) << out;
    EXPECT_EQ(count(out, "\n[t] quit\n"), 1) << out;
    EXPECT_NE(out.find("(quit requested)"), std::string::npos) << out;
    EXPECT_NE(out.find("[info] exit"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, TheApplicationQuitsOnceWhenTheFramesRunOut) {
    serve();
    const std::string file = script("quit.lua", R"(
Client.Library.ApplicationHelper.Instance.ApplicationQuit = function() print('[t] quit') end
print('[t] armed')
)");
    std::string out;
    // The game reaches its game run long before the frames run out.
    EXPECT_EQ(run("--frames 8000 --script '" + file + "'", out), 0) << out;
    // Proof that the hook was in place before the end; without it a missing quit line could also
    // mean that the script never ran.
    EXPECT_NE(out.find("[t] armed"), std::string::npos) << out;
    // Without --until, running out of frames is a normal end with status 0. 8000 frames are about
    // 133 s of game time.
    EXPECT_NE(out.find("ran 8000 frames"), std::string::npos) << out;
    EXPECT_EQ(count(out, "\n[t] quit\n"), 1) << out;
}

TEST_F(ClientProcessTest, TheBootDemoListsTheLoadedModules) {
    serve();
    std::string out;
    ASSERT_EQ(run("--frames 20000 --script '" + std::string(VESK_SOURCE_DIR) +
                      "/samples/game/lua/game/demo/boot.lua' --until '[demo] boot done'",
                  out),
              0)
        << out;
    // The match starts at the line break in front of the text, so `line` is the position of that
    // break.
    const auto line = at(out, "\n[demo] loaded modules: ");
    ASSERT_NE(line, std::string::npos) << out;
    // The search for the end starts one further on, or it would find the break at `line` itself
    // and leave an empty string. The names below are thus looked for in this one line, not in the
    // whole output.
    const std::string modules = out.substr(line, out.find('\n', line + 1) - line);
    for (const char* m : {"game.main", "game.login", "game.ui", "string", "table"})
        EXPECT_NE(modules.find(m), std::string::npos) << m << ": " << modules;
    EXPECT_LT(line, at(out, "\n[demo] boot done\n")) << out;
}

TEST_F(ClientProcessTest, TheBattleDemoPlaysItsRecordInGroupOrderAndShowsTheFactoryWithoutCreate) {
    serve();
    std::string out;
    // The text comes at the end of the demo's record, so everything checked below has been printed
    // when the run stops.
    ASSERT_EQ(run("--frames 20000 --script '" + std::string(VESK_SOURCE_DIR) +
                      "/samples/game/lua/game/demo/battle.lua' --until '[demo] battle done'",
                  out),
              0)
        << out;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: it would become ...992. The exact
    // digits show that the id stayed an integer all the way into Lua and back out.
    EXPECT_NE(out.find("\n[demo] skillId = 9007199254740993 (integer) on T1, attackerUid = 101\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("\n[demo] second caster B5: skillId = 5005, attackerUid = 105\n"), std::string::npos) << out;
    // Serial order inside a caster's group; the two targets of round 5 start
    // in one frame (one parallel group), each one's hit after it.
    const auto step = [&](const std::string& what) {
        // Finds the event of round 5, then goes back to the "[battle] f" in front of it. That
        // prefix has 10 characters, so "[battle] f120 r5 Hit H5" gives "120". The pair is the
        // position in the output, for the order of events, and the frame as text, for events that
        // share one.
        const auto p = out.find(" r5 " + what + "\n");
        EXPECT_NE(p, std::string::npos) << what << ": " << out;
        const auto f = out.rfind("[battle] f", p);
        return std::make_pair(p, out.substr(f + 10, p - f - 10));
    };
    // All the events are looked up first; the checks below then compare positions for the serial
    // order and frames for what starts together.
    const auto casting = step("Casting A5"), attack = step("Attack A5"), t5 = step("Target T5"), u5 = step("Target U5"),
               h5 = step("Hit H5"), hu5 = step("Hit HU5"), b5 = step("Casting B5");
    EXPECT_LT(casting.first, attack.first);
    EXPECT_LT(attack.first, t5.first);
    EXPECT_EQ(t5.second, u5.second) << "the two targets start together";
    EXPECT_LT(u5.first, h5.first);
    EXPECT_LT(h5.first, hu5.first);
    // The second caster's group starts only after the last hit of the first one.
    EXPECT_LT(hu5.first, b5.first);
    // Position alone could not show this, since two events of one frame also come one after the
    // other in the output.
    EXPECT_NE(casting.second, attack.second) << "Attack waits for Casting";
    EXPECT_NE(out.find(" r30 Target S30\n"), std::string::npos) << out;
    EXPECT_EQ(count(out, "\n[demo] finish callback 1\n"), 1) << out;
    EXPECT_NE(out.find("\n[demo] factory without Create: "), std::string::npos) << out;
    EXPECT_NE(out.find("defines no function Create\n"), std::string::npos) << out;
    // The two lines follow each other directly, so no further callback was logged between the
    // final count and the end of the demo.
    EXPECT_NE(out.find("\n[demo] finish callbacks: 1\n[demo] battle done\n"), std::string::npos) << out;
}

// The tweens demo at 40 frames a second: its 2 s tweens are at fractions
// 30/80 = 0.375 and 60/80 = 0.75 at frames 30 and 60. By hand, out-quad
// 1 - (1 - f)^2 is 0.609375 and 0.9375: the move to (200, -80) is at
// (121.875, -48.75) and (187.5, -75), the scale to (1.5, 3) from 1 at
// (1.3046875, 2.21875) and (1.46875, 2.875). The spin to 1395 degrees on
// out-quint 1 - (1 - f)^5: 1395 * (1 - 3125/32768) = 1261.9624 (181.9624
// on the wheel) and 1395 * (1 - 1/1024) = 1393.6377 (313.6377).
TEST_F(ClientProcessTest, TheTweensDemoLogsTheCurveValuesAtFrames30And60) {
    serve();
    std::string out;
    ASSERT_EQ(run("--fps 40 --frames 20000 --script '" + std::string(VESK_SOURCE_DIR) +
                      "/samples/game/lua/game/demo/tweens.lua' --until '[demo] tweens done'",
                  out),
              0)
        << out;
    // Values are printed with four decimals: 2.21875 shows as 2.2188 and 1.46875 as 1.4688. The
    // wheel ends at 1395 - 3 * 360 = 315 degrees.
    const std::vector<std::string> lines = {
        "[demo] frame 30: move fraction 0.3750",
        "[demo] move x 121.8750 curve 121.8750 ok",
        "[demo] move y -48.7500 curve -48.7500 ok",
        "[demo] scale x 1.3047 curve 1.3047 ok",
        "[demo] scale y 2.2188 curve 2.2188 ok",
        "[demo] wheel angle 181.9624 curve 181.9624 ok",
        "[demo] frame 60: move fraction 0.7500",
        "[demo] move x 187.5000 curve 187.5000 ok",
        "[demo] move y -75.0000 curve -75.0000 ok",
        "[demo] scale x 1.4688 curve 1.4688 ok",
        "[demo] scale y 2.8750 curve 2.8750 ok",
        "[demo] wheel angle 313.6377 curve 313.6377 ok",
        "[demo] end: move (200.0000, -80.0000), scale 1.5000 x 3.0000, wheel 315.0000",
        "[demo] tweens done",
    };
    // The lines must come in this order, though others may stand between them: each search starts
    // where the line before it was found.
    std::size_t from = 0;
    for (const std::string& l : lines) {
        const std::size_t at = out.find("\n" + l + "\n", from);
        ASSERT_NE(at, std::string::npos) << l << "\n" << out;
        // Only the leading line break is skipped. The one at the end of this line is also the one
        // that starts the next, so lines that follow each other directly are still found.
        from = at + 1;
    }
    // Each "ok" above covers one value; these two checks also reject a mismatch or a failure
    // logged anywhere else in the output.
    EXPECT_EQ(out.find("MISMATCH"), std::string::npos) << out;
    EXPECT_EQ(out.find("[demo] tweens failed"), std::string::npos) << out;
}

// The controls demo at 40 frames a second: its sequence on unscaled time
// clicks at +0.2 s and +0.25 s; the click throttle (0.1 s of real time)
// lets only the first reach the callback. The press tweens the scale to
// 1 - (-0.1) = 1.1 in 0.1 s (logged 0.15 s later); the release through 0.9
// back to 1.
TEST_F(ClientProcessTest, TheControlsDemoThrottlesTheSecondClickAndScalesThePress) {
    serve();
    std::string out;
    // At 40 frames a second the clicks fall on whole frames, 0.2 * 40 = 8 and 0.25 * 40 = 10, so
    // they are two frames apart.
    ASSERT_EQ(run("--fps 40 --frames 20000 --script '" + std::string(VESK_SOURCE_DIR) +
                      "/samples/game/lua/game/demo/controls.lua' --until '[demo] controls done'",
                  out),
              0)
        << out;
    // The second click comes 0.05 s after the first, inside the 0.1 s throttle, so the count stays
    // at 1 up to the last summary. The press scale is logged after 0.15 s, when its 0.1 s tween
    // has ended, and so reads the full 1.1000.
    const std::vector<std::string> lines = {
        "[demo] controls started",
        "[demo] first click: click callbacks 1",
        "[demo] second click 0.05 s later: click callbacks 1",
        "[demo] pressed: down callbacks 1, pointer down true",
        "[demo] press scale 1.1000",
        "[demo] released: up callbacks 1, scale 1.0000",
        "[demo] click callbacks: 1",
        "[demo] controls done",
    };
    // Reading in order matters here: the count of 1 after the second click has to be logged after
    // the one for the first click.
    std::size_t from = 0;
    for (const std::string& l : lines) {
        const std::size_t at = out.find("\n" + l + "\n", from);
        ASSERT_NE(at, std::string::npos) << l << "\n" << out;
        from = at + 1;
    }
}

// The layout demo: a grid and two rings built from Lua. By hand: cell
// (100, 50), spacing (10, 5), padding 5, 3 fixed columns from the upper
// left along rows put the cells' upper left corners at (5 + 110 c,
// -5 - 55 r); radius 100 rings start straight up and turn right when
// clockwise, left otherwise.
TEST_F(ClientProcessTest, TheLayoutDemoLogsTheGridCellsAndTheRings) {
    serve();
    std::string out;
    ASSERT_EQ(run("--frames 20000 --script '" + std::string(VESK_SOURCE_DIR) +
                      "/samples/game/lua/game/demo/layout.lua' --until '[demo] layout done'",
                  out),
              0)
        << out;
    // Cell n is in column (n - 1) % 3 and row (n - 1) / 3. Cell 6 has c = 2 and r = 1, so it is at
    // (5 + 220, -5 - 55) = (225, -60); cell 7 opens the third row at (5, -115). The four points of
    // a ring are 90 degrees apart, and the two rings differ only in which side comes second.
    const std::vector<std::string> lines = {
        "[demo] cell 1 at (5, -5) size 100 x 50",
        "[demo] cell 2 at (115, -5) size 100 x 50",
        "[demo] cell 3 at (225, -5) size 100 x 50",
        "[demo] cell 4 at (5, -60) size 100 x 50",
        "[demo] cell 5 at (115, -60) size 100 x 50",
        "[demo] cell 6 at (225, -60) size 100 x 50",
        "[demo] cell 7 at (5, -115) size 100 x 50",
        "[demo] clockwise ring: (0, 100) (100, 0) (0, -100) (-100, 0)",
        "[demo] counter-clockwise ring: (0, 100) (-100, 0) (0, -100) (100, 0)",
        "[demo] layout done",
    };
    // The cells are checked as whole lines, so "(5, -5)" cannot be satisfied by a part of another
    // cell's line.
    std::size_t from = 0;
    for (const std::string& l : lines) {
        const std::size_t at = out.find("\n" + l + "\n", from);
        ASSERT_NE(at, std::string::npos) << l << "\n" << out;
        from = at + 1;
    }
}

} // namespace boot_test

#if __has_include("net/HttpBehaviour.h") && __has_include("update/UIUpdate.h")
namespace boot_test {

TEST_F(ClientProcessTest, AFirstBootUpdatesToVersionTwoAndASecondHasNothingToUpdate) {
    serve();
    std::string out;
    // The first run starts with an empty persistent folder, so the boot has to load and unpack the
    // update before it reaches the lobby.
    ASSERT_EQ(run("--frames 20000 --until 大厅已就绪", out), 0) << out;
    // Four archives of 1 MiB and a small one, one after the other: the
    // progress of the 4 MiB shows its start, its end and steps between
    // (an archive may also come whole between two looks).
    const std::regex progress(R"(\[UIUpdate\] [0-9.]+/4\.00MB  ([0-9.]+)%)");
    int steps = 0;
    // The group holds the percentage: "1.00/4.00MB  25.0%" gives 25 and counts as a step, while
    // 0.0 and 100.0 do not and are checked by their own lines below.
    for (auto m = std::sregex_iterator(out.begin(), out.end(), progress); m != std::sregex_iterator(); ++m)
        if (const double p = std::stod((*m)[1].str()); p > 0 && p < 100) ++steps;
    EXPECT_GE(steps, 1) << out;
    EXPECT_NE(out.find("[UIUpdate] 0.00/4.00MB  0.0%"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIUpdate] 4.00/4.00MB  100.0%"), std::string::npos) << out;
    EXPECT_NE(out.find("[UIUpdate] 正在解压"), std::string::npos) << out;
    EXPECT_NE(out.find("[UILobby] 大厅 · 资源版本 2"), std::string::npos) << out;
    EXPECT_NE(out.find("[UILobby] [chat] 玩家2 进入了大厅"), std::string::npos) << out;
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    // The same folders and the same devserver again: the update saved by the first run is found,
    // so nothing is unpacked and the lobby still shows version 2. run has replaced `out`, so the
    // first boot's lines cannot match.
    ASSERT_EQ(run("--frames 20000 --until 大厅已就绪", out), 0) << out;
    EXPECT_EQ(out.find("正在解压"), std::string::npos) << "nothing to update: " << out;
    EXPECT_NE(out.find("[UILobby] 大厅 · 资源版本 2"), std::string::npos) << out;
}

TEST_F(ClientProcessTest, TheMainJobLogsOutThroughTheLeaveRoadAndLogsInAgain) {
    serve();
    std::string out;
    // The lobby is ready once before the button is pressed and once after the new login. The run
    // must not stop at the first time, and 40000 frames leave room for both boots.
    ASSERT_EQ(run("--frames 40000 --press 退出登录 --until 大厅已就绪", out), 0) << out;
    EXPECT_EQ(count(out, "[UILobby] 大厅已就绪\n"), 2) << out;
    const auto pressed = at(out, "pressing [退出登录] on UILobby");
    ASSERT_NE(pressed, std::string::npos) << out;
    EXPECT_LT(at(out, "[UILobby] 大厅已就绪"), pressed) << "the button shows once the lobby is ready";
    // The first boot printed many of the same lines, so what the second boot must show or must not
    // show is looked for only behind the press.
    const std::string after = out.substr(pressed);
    const auto leaving = at(after, "[boot] leaving the game");
    const auto again = at(after, "[boot] loading InitScene");
    ASSERT_NE(leaving, std::string::npos) << after;
    EXPECT_NE(after.find("[UISwitch] 正在返回登录…"), std::string::npos) << after;
    ASSERT_NE(again, std::string::npos) << after;
    // The way back is checked step by step: the game is left, then the first scene is loaded
    // again, then the login succeeds.
    EXPECT_LT(leaving, again);
    EXPECT_LT(again, at(after, "[UILogin] 登录成功: 玩家2"));
    EXPECT_NE(after.find("[UILobby] [chat] 玩家2 进入了大厅"), std::string::npos) << "chat again: " << after;
    EXPECT_EQ(after.find("正在解压"), std::string::npos) << "the second boot has nothing to update";
    // Leaving and starting again within one process must not log an error or an exception in
    // either boot, so this looks at the whole output.
    EXPECT_EQ(out.find("[error]"), std::string::npos) << out;
    EXPECT_EQ(out.find("[exception]"), std::string::npos) << out;
}

} // namespace boot_test
#endif

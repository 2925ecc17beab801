// The child processes of the tests and benchmarks: started from an argument
// vector, their output read line by line with a bound on every wait, their
// end reported as an exit code or a signal, and killed with what they
// started in turn.
#include "support/engine/ChildProcess.h"
#include "support/engine/Files.h"
#include "support/engine/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using vesk::testing::ChildProcess;

namespace {

std::vector<std::string> sh(const std::string& script) { return {"/bin/sh", "-c", script}; }

TEST(ChildProcessTest, LinesAreReadAsTheyComeAndTheLastNeedsNoLineBreak) {
    ChildProcess p;
    ASSERT_TRUE(p.start(sh("printf 'first\\r\\nhttp port 4711\\nbus port 9x\\nlast'"))) << p.error();
    EXPECT_EQ(p.waitForLineStartingWith("http port "), "http port 4711");
    EXPECT_EQ(vesk::testing::waitForPortLine(p, "http"), 4711);
    EXPECT_EQ(vesk::testing::waitForPortLine(p, "bus"), 0) << "not a number: no port";
    EXPECT_EQ(p.waitForLine([](std::string_view l) { return l == "first"; }), "first") << "lines read before count";
    EXPECT_EQ(p.waitForLine([](std::string_view l) { return l == "last"; }), "last");
    EXPECT_TRUE(p.readToEnd());
    EXPECT_EQ(p.output(), "first\r\nhttp port 4711\nbus port 9x\nlast");
    EXPECT_EQ(p.waitForLine([](std::string_view l) { return l == "never"; }), std::nullopt);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(p.running());
}

TEST(ChildProcessTest, TheEndIsAnExitCodeOrASignal) {
    struct Case {
        const char* script;
        bool exited;
        int code;
        int signal;
    };
    const Case cases[] = {{"exit 0", true, 0, 0},
                          {"exit 3", true, 3, 0},
                          {"kill -TERM $$", false, -1, SIGTERM},
                          {"kill -KILL $$", false, -1, SIGKILL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ChildProcess p;
        ASSERT_TRUE(p.start(sh(c.script)));
        const auto end = p.wait();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->exited, c.exited);
        EXPECT_EQ(end->code, c.code);
        EXPECT_EQ(end->signal, c.signal);
        EXPECT_FALSE(p.wait()) << "reaped once";
    }
    ChildProcess p;
    ASSERT_TRUE(p.start(sh("exit 7")));
    EXPECT_EQ(p.exitCode(), 7);
    ASSERT_TRUE(p.start(sh("kill -TERM $$")));
    EXPECT_EQ(p.exitCode(), -1);
}

TEST(ChildProcessTest, AProgramThatCannotStartIsAnErrorNotAChild) {
    vesk::testing::TempDir dir;
    ChildProcess p;
    EXPECT_FALSE(p.start({dir.file("missing")}));
    EXPECT_NE(p.error().find("cannot start " + dir.file("missing")), std::string::npos) << p.error();
    EXPECT_NE(p.error().find("No such file"), std::string::npos) << p.error();
    EXPECT_FALSE(p.running());

    ChildProcess::Options inMissing;
    inMissing.cwd = dir.file("no-folder");
    EXPECT_FALSE(p.start({"/bin/true"}, inMissing));
    EXPECT_NE(p.error().find(dir.file("no-folder")), std::string::npos) << p.error();

    EXPECT_FALSE(p.start({}));
    EXPECT_EQ(vesk::testing::runProcess({dir.file("missing")}), 127);
}

TEST(ChildProcessTest, WaitsAreBoundedAndKillReaps) {
    ChildProcess p;
    ASSERT_TRUE(p.start(sh("echo ready; exec sleep 60")));
    EXPECT_EQ(p.waitForLineStartingWith("ready"), "ready");
    EXPECT_EQ(p.waitForLineStartingWith("done", 0.2), std::nullopt);
    EXPECT_FALSE(p.waitForText("done", 0.2));
    EXPECT_FALSE(p.readToEnd(0.2));
    EXPECT_FALSE(p.wait(0.2));
    EXPECT_EQ(p.exitCode(0.2), -2);
    EXPECT_TRUE(p.running());
    p.kill();
    EXPECT_FALSE(p.running());
    EXPECT_EQ(vesk::testing::runProcess({"/bin/sleep", "60"}, nullptr, 0.2), -2);
}

TEST(ChildProcessTest, StopEndsWhatTheChildStartedInTurn) {
    for (const bool gently : {true, false}) {
        SCOPED_TRACE(gently ? "stop" : "kill");
        ChildProcess p;
        // The shell starts a sleeper of its own and prints its id.
        ASSERT_TRUE(p.start(sh("sleep 60 & echo $!; wait")));
        const auto line = p.waitForLine([](std::string_view l) { return !l.empty(); });
        ASSERT_TRUE(line);
        const pid_t sleeper = std::atoi(line->c_str());
        const int watch = static_cast<int>(::syscall(SYS_pidfd_open, sleeper, 0));
        ASSERT_GE(watch, 0);
        if (gently) {
            const auto end = p.stop(5);
            ASSERT_TRUE(end);
            EXPECT_EQ(end->signal, SIGTERM);
        } else {
            p.kill();
        }
        pollfd gone{watch, POLLIN, 0};
        EXPECT_EQ(::poll(&gone, 1, 5000), 1) << "the sleeper still runs";
        ::close(watch);
    }
}

TEST(ChildProcessTest, EnvironmentFolderAndOutputFile) {
    vesk::testing::TempDir dir;
    ::setenv("VESK_CHILD_TEST_DROPPED", "x", 1);
    ::setenv("VESK_CHILD_TEST_KEPT", "kept", 1);
    ::setenv("VESK_CHILD_TEST_REPLACED", "old", 1);
    ChildProcess::Options options;
    options.cwd = dir.str();
    options.env = {"VESK_CHILD_TEST_ADDED=中文", "VESK_CHILD_TEST_REPLACED=new"};
    options.dropEnvPrefixes = {"VESK_CHILD_TEST_DROP"};
    std::string out;
    EXPECT_EQ(vesk::testing::runProcess(sh("echo \"$VESK_CHILD_TEST_ADDED|$VESK_CHILD_TEST_KEPT|"
                                           "$VESK_CHILD_TEST_REPLACED|${VESK_CHILD_TEST_DROPPED-unset}|$(pwd)\"; "
                                           "echo err >&2"),
                                        &out, 30, options),
              0);
    EXPECT_EQ(out, "中文|kept|new|unset|" + dir.str() + "\nerr\n");

    options.mergeStderr = false;
    EXPECT_EQ(vesk::testing::runProcess(sh("echo out; echo err >&2"), &out, 30, options), 0);
    EXPECT_EQ(out, "out\n");

    options.outputFile = dir.file("log.txt");
    options.mergeStderr = true;
    ChildProcess p;
    ASSERT_TRUE(p.start(sh("echo out; echo err >&2; exit 4"), options));
    EXPECT_EQ(p.exitCode(), 4);
    EXPECT_EQ(vesk::testing::readText(dir.file("log.txt")), "out\nerr\n");
    EXPECT_EQ(p.output(), "");
    ::unsetenv("VESK_CHILD_TEST_DROPPED");
    ::unsetenv("VESK_CHILD_TEST_KEPT");
    ::unsetenv("VESK_CHILD_TEST_REPLACED");
}

TEST(ChildProcessTest, AChildThatWritesMuchIsReadWhileItsEndIsAwaited) {
    // 1 MiB is more than a pipe holds: without reading, the child would
    // block and never end.
    ChildProcess p;
    ASSERT_TRUE(p.start(sh("head -c 1048576 /dev/zero")));
    EXPECT_EQ(p.exitCode(30), 0);
    EXPECT_TRUE(p.readToEnd());
    EXPECT_EQ(p.output().size(), 1048576u);
}

TEST(ChildProcessTest, AChildOnATerminalHasItAsItsControllingTerminalAndReadsTheKeysTyped) {
    ChildProcess p;
    ChildProcess::Options o;
    o.terminal = true;
    // The child reads one key without waiting for a line (as a program in
    // character mode does) and reports what it is attached to.
    ASSERT_TRUE(p.start(sh("test -t 0 && test -t 1 && test -t 2 && echo on-a-terminal; "
                           "read -r _ _ _ _ pgrp _ _ tpgid _ < /proc/$$/stat; test \"$pgrp\" = \"$tpgid\" && "
                           "echo in-the-foreground; stty -icanon -echo min 1; echo ready; "
                           "k=$(dd bs=1 count=1 2>/dev/null); echo \"got $k\""),
                        o))
        << p.error();
    ASSERT_TRUE(p.waitForText("ready")) << p.output();
    EXPECT_NE(p.output().find("on-a-terminal"), std::string::npos) << p.output();
    EXPECT_NE(p.output().find("in-the-foreground"), std::string::npos) << p.output();
    EXPECT_TRUE(p.type("r"));
    EXPECT_TRUE(p.waitForText("got r")) << p.output();
    EXPECT_TRUE(p.readToEnd()) << "the end of a terminal's output is seen";
    EXPECT_EQ(p.exitCode(), 0);
    // A signal reaches the child's session.
    ASSERT_TRUE(p.start(sh("echo waiting; sleep 30"), o));
    ASSERT_TRUE(p.waitForText("waiting"));
    EXPECT_TRUE(p.signal(SIGTERM));
    const auto e = p.wait();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->signal, SIGTERM);
}

} // namespace

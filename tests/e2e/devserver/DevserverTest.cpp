// Runs the real devserver process.
#include "support/engine/ChildProcess.h"
#include "support/engine/EngineFixture.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

using vesk::testing::runCommand;

namespace {

// The devserver with its output on a pipe; killed at the end if still running.
struct Server : vesk::testing::ChildProcess {
    // The shell splits args into words, and exec makes the devserver take over the shell's
    // process, so the SIGTERM sent by terminate() reaches the devserver itself and the exit status
    // read afterwards is its own.
    explicit Server(const std::string& args) {
        Options options;
        options.mergeStderr = false;
        start({"/bin/sh", "-c", "exec " + std::string(VESK_DEVSERVER) + " " + args}, options);
    }
    int port(const std::string& name) { return vesk::testing::waitForPortLine(*this, name, 30); }
    // Exit status after SIGTERM (at most 20 s).
    int terminate() {
        // The signal must go first: the server otherwise runs on, and exitCode would only wait out
        // its 20 s.
        signal(SIGTERM);
        return exitCode(20);
    }
};

// Connects over IPv4 loopback and gives the caller a descriptor it must close, or -1 when the
// connection fails, with the socket already closed.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<unsigned short>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Puts the length of the JSON in front of it as four bytes, highest first, the header readFrame
// expects. {"type":"ping"} has 15 characters, so it goes out as 00 00 00 0f and then the text. The
// braces build a string of exactly four chars, so zero bytes in the length are kept.
std::string frame(const std::string& json) {
    const auto n = static_cast<std::uint32_t>(json.size());
    return std::string{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                       static_cast<char>(n)} +
           json;
}

// Reads one frame and returns its JSON without the header. A timeout, a closed connection and a
// read error all give "". The 5 s limit applies to each wait for data, not to the frame as a
// whole.
std::string readFrame(int fd) {
    std::string got;
    std::size_t want = 4;
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return "";
        char buf[4096];
        // Asking for no more than want - got.size() stops the first stage at the end of the header
        // and the second at the end of the body, so bytes of a following frame stay in the socket
        // for the next call.
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, want - got.size()));
        if (n <= 0) return "";
        got.append(buf, static_cast<std::size_t>(n));
        if (got.size() == 4 && want == 4) {
            const auto* u = reinterpret_cast<const unsigned char*>(got.data());
            // From here want covers header and body: a length of 15 makes it 19. The bytes are
            // read as unsigned so that values from 0x80 up do not turn negative, and widened
            // before the shift so that the top byte cannot overflow an int.
            want = 4 + ((std::size_t(u[0]) << 24) | (std::size_t(u[1]) << 16) | (std::size_t(u[2]) << 8) | u[3]);
        }
    }
    return got.substr(4);
}

} // namespace

TEST(Devserver, PrintsItsPortsAndItsBusAnswers) {
    Server s("--port 0");
    const int http = s.port("http");
    const int bus = s.port("bus");
    ASSERT_GT(http, 0) << s.output();
    ASSERT_GT(bus, 0) << s.output();
    EXPECT_NE(http, bus);
    const int fd = connectTo(bus);
    ASSERT_GE(fd, 0);
    // A send with a reply address: the answer is expected at "r", with the address first asked,
    // "p", under headers.url.
    const std::string ping = frame(
        R"({"type":"send","address":"p","replyAddress":"r","body":{"msg":"{}"},"headers":{}})");
    ASSERT_EQ(::write(fd, ping.data(), ping.size()), static_cast<ssize_t>(ping.size()));
    // The comparison is of the whole text, so the order of the keys and the absence of spaces
    // count too.
    EXPECT_EQ(readFrame(fd),
              R"({"address":"r","body":{"msg":"{}"},"headers":{"url":"p"},"send":true,"type":"message"})");
    const std::string busPing = frame(R"({"type":"ping"})");
    ASSERT_EQ(::write(fd, busPing.data(), busPing.size()), static_cast<ssize_t>(busPing.size()));
    EXPECT_EQ(readFrame(fd), R"({"type":"pong"})");
    // A frame announcing more than the limit closes the connection.
    const std::string huge("\x7f\x00\x00\x00", 4);
    // Only the header is sent, announcing 0x7f000000 (2130706432) bytes; no body follows.
    ASSERT_EQ(::write(fd, huge.data(), 4), 4);
    EXPECT_EQ(readFrame(fd), "");
    ::close(fd);
    EXPECT_EQ(s.terminate(), 0) << "SIGTERM stops it cleanly";
}

TEST(Devserver, TakesTheBusPortItIsGiven) {
    int port;
    {
        // A port that was free a moment ago.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, which lets the system pick a free one; getsockname then tells which.
        // The socket is closed before the server starts so that the server can bind the same port.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        ::close(fd);
    }
    Server s("--port 0 --bus-port " + std::to_string(port));
    EXPECT_EQ(s.port("bus"), port) << s.output();
}

TEST(Devserver, RefusesBadArguments) {
    struct Case {
        const char* args;
        const char* says;
    };
    // The rows cover a value that is absent, negative, above 65535 or followed by other
    // characters. An unknown option is named as such whether or not a value follows it, and also
    // after a valid option.
    const Case bad[] = {{"--port", "missing value after --port"},
                        {"--port -1", "bad port -1"},
                        {"--port 70000", "bad port 70000"},
                        {"--port 12x", "bad port 12x"},
                        {"--bogus 1", "unknown option --bogus"},
                        {"--bogus", "unknown option --bogus"},
                        {"--port 0 --bogus", "unknown option --bogus"},
                        {"--bus-port x", "bad port x"},
                        {"--updates-root /nonexistent/versions", "is not a folder"}};
    for (const auto& c : bad) {
        // The order of the redirections matters: stderr goes to the captured pipe first, then
        // stdout is dropped, so the message must be on stderr. If the server started instead of
        // refusing, timeout would end it with 124 and the check for rc=2 would fail.
        const std::string out = vesk::testing::commandOutput("timeout 20 " + std::string(VESK_DEVSERVER) + " " +
                                                             c.args + " 2>&1 >/dev/null; echo \"rc=$?\"");
        EXPECT_NE(out.find("rc=2"), std::string::npos) << c.args << ": " << out;
        EXPECT_NE(out.find(c.says), std::string::npos) << c.args << ": " << out;
    }
    EXPECT_EQ(runCommand(std::string(VESK_DEVSERVER) + " --help >/dev/null 2>&1"), 0);
}

TEST(Devserver, ServesAnUpdateFolderGivenOnTheCommandLine) {
    vesk::testing::TempDir dir;
    const std::string root = dir.str() + "/versions";
    const std::string fore = root + "/2.0.0/fore";
    ASSERT_EQ(runCommand("mkdir -p " + fore + " " + dir.str() + "/src/a && cd " + dir.str() +
                         "/src && head -c 5000 /dev/urandom > a/x.bin && zip -q -r " + fore + "/p1.zip a"),
              0);
    // Writes one line of path, MD5 and size; cut keeps the hash and drops the file name md5sum
    // prints after it.
    ASSERT_EQ(runCommand("cd " + dir.str() +
                         "/src && printf 'a/x.bin,%s,5000\\n' $(md5sum a/x.bin | cut -d' ' -f1) > " + fore +
                         "/files.txt"),
              0);
    Server s("--port 0 --updates-root " + root);
    const int http = s.port("http");
    ASSERT_GT(http, 0) << s.output();
    const std::string base = "http://127.0.0.1:" + std::to_string(http);
    const std::string answer = dir.str() + "/answer.json";
    // The request reports version 1.0.0 while the folder holds 2.0.0, so an update must be
    // offered. With -f an HTTP error status makes curl fail, and the assertion with it.
    ASSERT_EQ(runCommand("curl -sf -X POST -d '{\"version\":\"1.0.0\",\"hasBackUpdated\":false}' " + base +
                         "/qorvServer/resource/checkGameResource -o " + answer),
              0);
    std::ifstream in(answer);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("\"version\":\"2.0.0\""), std::string::npos) << text;
    EXPECT_NE(text.find("/updates/archives/2.0.0/fore/p1.zip"), std::string::npos) << text;
    EXPECT_NE(text.find("\"filePath\":\"a/x.bin\""), std::string::npos) << text;
    // The archive, whole and by a range.
    EXPECT_EQ(runCommand("curl -sf " + base + "/updates/archives/2.0.0/fore/p1.zip | cmp - " + fore + "/p1.zip"), 0);
    const std::string part = dir.str() + "/part";
    ASSERT_EQ(runCommand("curl -sf -r 10-19 " + base + "/updates/archives/2.0.0/fore/p1.zip -o " + part), 0);
    // curl counts from 0 and includes both ends, so 10-19 is ten bytes; tail counts from 1, so +11
    // starts at the same byte. The status of the pipeline is that of cmp.
    EXPECT_EQ(runCommand("tail -c +11 " + fore + "/p1.zip | head -c 10 | cmp - " + part), 0);
    EXPECT_EQ(runCommand("test $(stat -c %s " + part + ") -eq 10"), 0);
    EXPECT_EQ(s.terminate(), 0);
}

TEST(Devserver, RefusesAnUnreadableUpdateConfiguration) {
    vesk::testing::TempDir dir;
    // It ends at once with the bad-configuration status, before listening
    // (timeout answers 124 if it did not).
    EXPECT_EQ(runCommand("timeout 20 " + std::string(VESK_DEVSERVER) + " --port 0 --updates-config " + dir.str() +
                         "/missing.json >/dev/null 2>&1"),
              2);
}

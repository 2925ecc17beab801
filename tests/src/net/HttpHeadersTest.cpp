// Request headers exactly as they go over the wire (a raw loopback peer keeps
// their order), and the web request adapter's error texts.
#include "GameHttpSupport.h"

#include "net/WWWAdapter.h"
#include "platform/XXTEA.h"

#include "engine/runtime/Application.h"

#include <gtest/gtest.h>

using namespace Client::Library;
using game_test::GameHttpTest;
using game_test::RawHttpCapture;
using game_test::toBytes;

namespace {

// The fixture needs no real handshake: SetUp writes the session straight into the front, so a test
// can send at once and knows the cookie and key it must find again. Requests end at the raw peer,
// which gives each one the answer last set with setAnswer.
class HttpHeadersTest : public GameHttpTest {
protected:
    void SetUp() override {
        // Identifier and version are fixed here because the gameBundleId and gameVersion headers
        // are compared with these same strings.
        engine::Application::setIdentifier("com.vesk.sample");
        engine::Application::setVersion("1.2.3");
        http = frontAt(capture.url());
        // A session as a handshake leaves it.
        http->Session()->cookie = "cookie-1";
        // The key has 16 bytes, and the body test decrypts with the same text, so the two must
        // change together.
        http->Session()->symKey = toBytes("0123456789abcdef");
        http->SetSysTblVersion(42);
        capture.setAnswer(game_test::frame(0, std::string(1, '\0')));
    }
    // Takes the request count before sending, so a second call in one test waits for its own
    // request. It also waits for the channel to go idle; the request reaching the peer does not
    // yet mean its answer was handled.
    bool send(const std::string& url, const std::string& bytes, bool hideMask, bool guiding, int guideId) {
        const auto before = capture.requests().size();
        http->HttpRequest(url, param(bytes), nullptr, nullptr, nullptr, hideMask, guiding, guideId);
        return pumpUntil([&] { return capture.requests().size() > before && !http->GameChannel()->IsInRequest(); });
    }
    // Keeps the wire order, which the order test compares. Host and Content-Length are left out
    // because the expected lists cover only the other headers.
    static std::vector<std::string> names(const std::vector<std::pair<std::string, std::string>>& h) {
        std::vector<std::string> out;
        for (const auto& [n, v] : h)
            if (n != "Host" && n != "Content-Length") out.push_back(n);
        return out;
    }
    // Gives the first match. The marker text tells a missing header from one sent with an empty
    // value.
    static std::string value(const std::vector<std::pair<std::string, std::string>>& h, const std::string& name) {
        for (const auto& [n, v] : h)
            if (n == name) return v;
        return "<absent>";
    }

    RawHttpCapture capture;
    HttpBehaviour* http = nullptr;
};

} // namespace

TEST_F(HttpHeadersTest, HeadersGoInTheirOrderWithTheirValues) {
    // Moves the clock before the request is stamped: 1.5 seconds becomes 1500 in the Timestamp
    // header, and the upper bound of 1600 leaves 100 ms for time that passes while sending.
    advance(1.5);
    ASSERT_TRUE(send("enterGame", "payload", false, true, 12));
    const auto h = capture.headers(0);
    EXPECT_EQ(names(h), (std::vector<std::string>{"Session", "Accept", "Content-Type", "URL", "Retry", "SysTblVersion",
                                                  "Timestamp", "lan", "version", "appVersion", "ResVersion", "guiding",
                                                  "guideId", "gameBundleId", "gameVersion", "wuvoSdkParms"}));
    EXPECT_EQ(value(h, "Session"), "cookie-1");
    EXPECT_EQ(value(h, "Accept"), "application/x-protobuf");
    EXPECT_EQ(value(h, "Content-Type"), "application/x-protobuf");
    EXPECT_EQ(value(h, "URL"), "enterGame");
    EXPECT_EQ(value(h, "Retry"), "False");
    EXPECT_EQ(value(h, "SysTblVersion"), "42");
    EXPECT_EQ(value(h, "guiding"), "True");
    EXPECT_EQ(value(h, "guideId"), "12");
    EXPECT_EQ(value(h, "gameBundleId"), "com.vesk.sample");
    EXPECT_EQ(value(h, "gameVersion"), "1.2.3");
    const long long stamp = std::stoll(value(h, "Timestamp"));
    EXPECT_GE(stamp, 1500) << "whole milliseconds of real time since start";
    EXPECT_LT(stamp, 1600);
    // rfind with position 0 can match only at the start, so this is a prefix test on the request
    // line.
    EXPECT_EQ(capture.requests()[0].rfind("POST /game HTTP/1.1\r\n", 0), 0u) << "the operation is not in the path";
    // The body: the zero byte and the message under the session key.
    const auto plain = XXTEA::Decrypt(toBytes(capture.body(0)), toBytes("0123456789abcdef"));
    ASSERT_TRUE(plain);
    // The length 8 counts the leading zero byte and the seven letters. Without it the literal
    // would end at its first zero and compare as an empty string.
    EXPECT_EQ(game_test::toString(*plain), std::string("\0payload", 8));
}

TEST_F(HttpHeadersTest, HideMaskCutsTheListAfterAZeroGuideId) {
    ASSERT_TRUE(send("enterGame", "p", true, true, 77));
    const auto h = capture.headers(0);
    // 13 is the full list of 16 without its last three names: gameBundleId, gameVersion and
    // wuvoSdkParms.
    ASSERT_EQ(names(h).size(), 13u);
    EXPECT_EQ(names(h).back(), "guideId");
    EXPECT_EQ(value(h, "guideId"), "0") << "whatever step the caller gave";
    EXPECT_EQ(value(h, "gameBundleId"), "<absent>");
    EXPECT_EQ(value(h, "wuvoSdkParms"), "<absent>");
}

TEST_F(HttpHeadersTest, ARetryRepeatsTheTimestampAndSaysSo) {
    capture.setAnswer(std::string(17, 'x')); // 812: a local failure
    BoolAction retry;
    // The error listener keeps the continuation instead of calling it, so the test can move the
    // clock and change the answer before the retry starts.
    http->SetErrorListeners(
        nullptr, [&](int, const std::string&, BoolAction f) { retry = std::move(f); }, true);
    ASSERT_TRUE(send("enterGame", "p", false, false, 0));
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(retry); }));
    // A fresh stamp would now be at least 3000 higher, so equal Timestamp values below prove that
    // the first one was reused.
    advance(3.0);
    // The good answer must be in place before the retry is taken, or the second request would get
    // the 17 bytes again.
    capture.setAnswer(game_test::frame(0, std::string(1, '\0')));
    retry(true);
    ASSERT_TRUE(pumpUntil([&] { return capture.requests().size() == 2; }));
    EXPECT_EQ(value(capture.headers(1), "Retry"), "True");
    EXPECT_EQ(value(capture.headers(1), "Timestamp"), value(capture.headers(0), "Timestamp"));
}

TEST_F(HttpHeadersTest, AnEmptyBodyStillCarriesAllHeaders) {
    // Calls the adapter directly, past the front and its session, so the two headers given here
    // are the ones to look for.
    auto www = WWWAdapter::WWWPost(capture.url(), {}, {{"A", "1"}, {"B", "2"}});
    ASSERT_TRUE(pumpUntil([&] { return www->isDone(); }));
    EXPECT_EQ(value(capture.headers(0), "A"), "1");
    EXPECT_EQ(value(capture.headers(0), "B"), "2");
    EXPECT_EQ(value(capture.headers(0), "Content-Length"), "0");
    EXPECT_FALSE(www->error().has_value());
    EXPECT_FLOAT_EQ(www->progress(), 1.0f);
}

TEST_F(HttpHeadersTest, WebAdapterErrorTexts) {
    game_test::GameServer server;
    // The digits in the path become the status of the answer, so one route serves the whole table
    // of cases.
    server.http().Post("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("page", "text/plain");
    });
    // An empty optional means no error text: 500 and 404 pass as finished answers with a readable
    // page, while 503 is reported as the text "503".
    const std::pair<int, std::optional<std::string>> cases[] = {{503, "503"}, {500, std::nullopt}, {404, std::nullopt}};
    for (const auto& [status, error] : cases) {
        auto www = WWWAdapter::WWWPost(server.base() + "/status/" + std::to_string(status), toBytes("x"), {});
        ASSERT_TRUE(pumpUntil([&] { return www->isDone(); }));
        EXPECT_EQ(www->error(), error) << status;
        if (!error) {
            EXPECT_EQ(game_test::toString(www->bytes()), "page") << "read like an answer";
        }
        // Disposing drops the bytes but leaves the request done, so code that polls isDone does
        // not start waiting again.
        www->Dispose();
        EXPECT_TRUE(www->isDone());
        EXPECT_TRUE(www->bytes().empty());
    }
    // Nothing is expected to listen on port 1, so there is no HTTP status to report and the error
    // text is the local code 800.
    auto down = WWWAdapter::WWWGet("http://127.0.0.1:1/");
    ASSERT_TRUE(pumpUntil([&] { return down->isDone(); }));
    EXPECT_EQ(down->error(), std::optional<std::string>("800"));
}

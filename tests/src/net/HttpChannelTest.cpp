// The request channels through the client front against the devserver's
// game service on loopback: answers, the result-code table, one request in
// flight per channel, retries, time-outs on the manual clock, the
// background channel and the start-exception road.
#include "GameHttpSupport.h"

#include "support/engine/ScriptedHttpPeer.h"

#include "net/ExceptionDesp.h"
#include "net/HttpAdapter.h"
#include "platform/XXTEA.h"

#include "proto/game_http.pb.h"

#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

using namespace Client::Library;
using devserver::AnswerSpec;
using devserver::FaultSpec;
using game_test::GameHttpTest;
using game_test::GameServer;
using game_test::toString;

namespace {

// What one request ended with.
struct Result {
    // True as soon as the answer callback has run, whatever it carried; an answer without bytes
    // leaves bytes empty.
    bool answered = false;
    std::string bytes;
    // Counted rather than flagged, so a failure reported twice shows as 2. At most one of the two
    // is expected to rise for a request that fails once.
    int sexCalls = 0, glexCalls = 0;
    // Stays -1 until an exception callback runs. A sentinel of 0 would not do, since 0 is a number
    // that local failures really hand on.
    int number = -1;
    std::string text;
};

// The last call one of the two error listeners got. Assigning a fresh Failure clears the counters
// and also destroys the stored onFinished, which lets go of the retry it stands for.
struct Failure {
    int calls = 0;
    int number = -1;
    std::string text;
    // Called with true it sends the failed request again, called with false it declines. Whether a
    // copy is still held decides if a timed-out foreground channel stays busy.
    BoolAction onFinished;
};

// Every test here starts with a finished handshake, so the first recorded request of the server is
// the connect and not the test's own. Tests that need an unconnected front use
// HttpChannelUnconnected instead.
class HttpChannelTest : public GameHttpTest {
protected:
    // Also called in the middle of TimeOutFreesTheChannelWhenNobodyHoldsTheRetry, to connect again
    // and put back listeners which that test has cleared.
    void SetUp() override {
        http = frontAt(server.url());
        ASSERT_TRUE(connect(http));
        // The first listener hears failures the server reported (an error description or HTTP
        // 503), the second those found on the client: network, time-out, or an answer that cannot
        // be read.
        http->SetErrorListeners(
            [this](int n, const std::string& m, BoolAction f) {
                ++serverOrLocal.calls;
                serverOrLocal.number = n;
                serverOrLocal.text = m;
                // With keepRetry off the action is not stored and dies when the listener returns,
                // which is how a test plays a listener that ignores the retry.
                if (keepRetry) serverOrLocal.onFinished = std::move(f);
            },
            [this](int n, const std::string& m, BoolAction f) {
                ++gameLocal.calls;
                gameLocal.number = n;
                gameLocal.text = m;
                if (keepRetry) gameLocal.onFinished = std::move(f);
            },
            true);
    }

    // Sends on the game channel; the result fills in as frames run.
    std::shared_ptr<Result> send(const std::string& url, const std::string& bytes, bool info = false) {
        // The callbacks capture the shared pointer by value, so a callback running after the test
        // has dropped its own copy still writes to a live object.
        auto r = std::make_shared<Result>();
        OnHttpResponse onResponse = [r](std::shared_ptr<LuaHttpParam> p) {
            // Set before the bytes are looked at, so an answer with no param or no bytes still
            // counts as answered. ErrorDescriptionsWithCodeZeroOrBelow depends on it.
            r->answered = true;
            if (p && p->bytes) r->bytes = toString(*p->bytes);
        };
        ExceptionAction sex = [r](int n, const std::string& t) {
            ++r->sexCalls;
            r->number = n;
            r->text = t;
        };
        ExceptionAction glex = [r](int n, const std::string& t) {
            ++r->glexCalls;
            r->number = n;
            r->text = t;
        };
        // The same callbacks go to either channel: info picks the background channel, otherwise
        // the request queues on the game channel.
        if (info) http->InfoHttpRequest(url, param(bytes), onResponse, sex, glex, false, false, 0);
        else http->HttpRequest(url, param(bytes), onResponse, sex, glex, false, false, 0);
        return r;
    }
    // Lays a special answer over the operation for the given number of requests; after that the
    // service goes back to its normal answer, an echo unless SetOperation changed it. A retry
    // following a single fault therefore succeeds.
    void fault(const std::string& op, AnswerSpec answer, int times = 1) {
        server.service().AddFault(FaultSpec{op, times, std::move(answer)});
    }
    // Runs frames until the request has an answer or one of its own exception callbacks. It cannot
    // end for a failure nobody is told of, so the negative-code test waits on the channel's state
    // instead.
    bool settled(const std::shared_ptr<Result>& r) {
        return pumpUntil([&] { return r->answered || r->sexCalls + r->glexCalls > 0; });
    }
    HttpAdapter* game() { return http->GameChannel(); }
    // Includes the handshake and earlier requests, so tests take a reading first and compare
    // against it rather than against a fixed number.
    std::size_t seen() { return server.service().RequestCount(); }

    GameServer server;
    HttpBehaviour* http = nullptr;
    Failure serverOrLocal, gameLocal;
    bool keepRetry = true;
};

} // namespace

TEST_F(HttpChannelTest, AnAnswerReachesTheCallbackWithTheRespBytes) {
    // The explicit length keeps the zero byte inside the text. Built from the literal alone the
    // string would stop at 5 bytes, and a truncation on the way could not be noticed.
    auto r = send("enterGame", std::string("hello\0world", 11));
    ASSERT_TRUE(settled(r));
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(r->bytes, std::string("hello\0world", 11)) << "echoed by the devserver";
    const auto last = server.service().Requests().back();
    EXPECT_EQ(last.operation, "enterGame");
    EXPECT_TRUE(last.bodyRead) << "decrypted under the session key of the handshake";
    // A success leaves nothing behind: the channel is free, the request is dropped so there is
    // nothing to retry, and the code is back to 0.
    EXPECT_FALSE(game()->IsInRequest());
    EXPECT_EQ(game()->LastRequest(), nullptr);
    EXPECT_EQ(game()->LastCode(), 0);
}

TEST_F(HttpChannelTest, AnEmptyRequestGoesOutAsFourZeroBytes) {
    // The empty string still makes a param that has bytes, namely none of them. A param without a
    // bytes object is refused at the start, as AStartFailureIsReportedAndFreesTheChannel shows.
    auto r = send("enterGame", "");
    ASSERT_TRUE(settled(r));
    EXPECT_TRUE(r->answered);
    EXPECT_EQ(server.service().Requests().back().body, std::string(4, '\0'));
}

// The rows follow the order in which an answer is checked: empty 811, too short 812, digest 813,
// decryption 814. Each bad answer passes the checks before its own, so its code names the step
// that refused it.
TEST_F(HttpChannelTest, ResultCodeTable) {
    vesk::net::HttpResp other;
    other.set_resp("x");
    // A well-formed message encrypted under "k" instead of the session key. frame() then gives it
    // a matching digest, so it gets past the digest check and fails at decryption.
    const std::string underOtherKey = toString(
        XXTEA::Encrypt(game_test::toBytes(other.SerializePartialAsString()), game_test::toBytes("k")));
    std::string badDigest = game_test::frame(0, "0123456789");
    // Flipping one bit of an otherwise valid frame leaves the length right and makes only the
    // digest check fail.
    badDigest[3] = static_cast<char>(badDigest[3] ^ 0x10);
    struct Case {
        const char* name;
        AnswerSpec answer;
        int code;    // LastCode
        bool server; // reported as a server failure
        // What the listener gets is not always LastCode. A server error hands on its action (code
        // 905 gives 4), HTTP 503 hands on 503 itself, and a local failure hands on 0.
        int number;  // first number handed on
        std::string text;
    };
    // HTTP 500 has no code of its own here: its body goes through the same checks as a normal
    // answer, so the 4 bytes "oops" end as 812 and a 40-byte page as 813. HTTP 503 is taken by its
    // status.
    const Case cases[] = {
        {"empty", AnswerSpec::Raw(""), 811, false, 0, ""},
        {"17 bytes", AnswerSpec::Raw(std::string(17, 'a')), 812, false, 0, ""},
        {"bad digest", AnswerSpec::Raw(badDigest), 813, false, 0, ""},
        {"undecryptable", AnswerSpec::Raw(game_test::frame(0, underOtherKey)), 814, false, 0, ""},
        {"server error", AnswerSpec::Error(905, ExceptionDesp::Action_ReturnHome, "come back"), 905, true, 4,
         "come back"},
        {"HTTP 503", AnswerSpec::Http(503), 503, true, 503, ""},
        {"HTTP 500, short body", AnswerSpec::Http(500, "oops"), 812, false, 0, ""},
        {"HTTP 500, page body", AnswerSpec::Http(500, std::string(40, 'p')), 813, false, 0, ""},
        {"error action 7", AnswerSpec::Error(950, ExceptionDesp::Action_Relaunch, ""), 950, true, 7, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records start afresh for each row, so a count of 1 belongs to this row alone and no
        // retry of the row before is kept.
        serverOrLocal = {};
        gameLocal = {};
        fault("enterGame", c.answer);
        auto r = send("enterGame", "req");
        ASSERT_TRUE(settled(r));
        EXPECT_FALSE(r->answered);
        EXPECT_EQ(game()->LastCode(), c.code);
        // Picks the listener that should have heard the failure; the next check wants the other
        // one silent, so a failure sent to both is caught.
        const Failure& f = c.server ? serverOrLocal : gameLocal;
        EXPECT_EQ(f.calls, 1);
        EXPECT_EQ((c.server ? gameLocal : serverOrLocal).calls, 0);
        EXPECT_EQ(f.number, c.number);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(c.server ? r->sexCalls : r->glexCalls, 1) << "the request's own callback too";
        EXPECT_FALSE(game()->IsInRequest()) << "only a time-out keeps the channel";
        EXPECT_NE(game()->LastRequest(), nullptr) << "kept for a retry";
    }
}

TEST_F(HttpChannelTest, NotFoundPageIsReadAsAnAnswer) {
    // Only the game address changes. The session from SetUp stays valid, so the request does go
    // out and the failure comes from the answer, not from a missing key.
    http->SetGameHttpServerURL(server.base() + "/no-such-path");
    auto r = send("enterGame", "req");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(game()->LastCode(), 811) << "404 with an empty page";
    EXPECT_EQ(gameLocal.calls, 1);
}

TEST_F(HttpChannelTest, NetworkFailureIs800AndKeepsTheChannelForTheRetry) {
    // Nothing is expected to listen on port 1 of loopback, so the connection is refused at once
    // and no clock has to be moved.
    http->SetGameHttpServerURL("http://127.0.0.1:1/game");
    auto r = send("enterGame", "req");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(game()->LastCode(), 800);
    EXPECT_EQ(game()->LastCause(), "Couldn't connect to server") << "libcurl's own words";
    EXPECT_EQ(gameLocal.text.find("connect to server"), std::string::npos) << "the listeners get the localised text";
    EXPECT_TRUE(game()->IsInRequest()) << "held while the listener keeps the retry";
    // The listener kept the action, so the channel stays busy until it is decided. Passing false
    // gives the request up and frees the channel without sending anything.
    gameLocal.onFinished(false);
    EXPECT_FALSE(game()->IsInRequest()) << "declined: free";
}

TEST_F(HttpChannelTest, OneRequestInFlightPerChannelUnderLoad) {
    constexpr int kCount = 24;
    std::vector<std::shared_ptr<Result>> results;
    int started = 0;
    // The start listener runs while the requests are still being queued, which is why the count is
    // complete before a single frame has been pumped.
    http->SetRequestListeners([&](bool) { ++started; }, nullptr, true);
    for (int i = 0; i < kCount; ++i) results.push_back(send("enterGame", "n" + std::to_string(i)));
    EXPECT_EQ(started, kCount) << "every start event at once";
    std::size_t maxActive = 0;
    // The number of live exchanges is sampled on every check of the condition. Waiting for the
    // last result is enough, because the channel works in order and the other 23 are done by then.
    ASSERT_TRUE(pumpUntil([&] {
        maxActive = std::max(maxActive, engine::net::WebRequest::activeCount());
        return results.back()->answered;
    }));
    // Exactly 1 shows two things: no two requests overlapped, and the sampling did see an exchange
    // running.
    EXPECT_EQ(maxActive, 1u);
    const auto requests = server.service().Requests();
    ASSERT_GE(requests.size(), static_cast<std::size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(results[i]->bytes, "n" + std::to_string(i));
        // Counts from the end of the list because the handshake was recorded first. With 25
        // requests on record, i = 0 reads index 25 - 24 + 0 = 1.
        EXPECT_EQ(requests[requests.size() - kCount + i].message, "n" + std::to_string(i)) << "in order";
    }
}

TEST_F(HttpChannelTest, RetrySendsItsOwnRequestOnceWithItsTimestamp) {
    fault("enterGame", AnswerSpec::Error(905, 1, "busy"));
    auto a = send("enterGame", "A");
    ASSERT_TRUE(settled(a));
    ASSERT_TRUE(serverOrLocal.onFinished);
    // Read before B is sent, since the channel reports the stamp of its latest request and B would
    // replace it.
    const std::string firstStamp = game()->TimeStamp();
    // Time passes and another request runs between the failure and the retry, so a retry that took
    // a new stamp or the channel's latest request would not match the checks below.
    advance(1.0);
    auto b = send("enterGame", "B");
    ASSERT_TRUE(settled(b));
    EXPECT_EQ(b->bytes, "B");
    const std::size_t before = seen();
    serverOrLocal.onFinished(true);
    ASSERT_TRUE(pumpUntil([&] { return a->answered; }));
    EXPECT_EQ(a->bytes, "A") << "its own request, not the later one";
    const auto retried = server.service().Requests().back();
    EXPECT_EQ(retried.message, "A");
    auto header = [&](const std::string& name) {
        // Compares names exactly and gives an empty string when the header is absent, so a missing
        // header fails the comparison with "True" instead of passing unnoticed.
        for (const auto& [n, v] : retried.headers)
            if (n == name) return v;
        return std::string();
    };
    EXPECT_EQ(header("Retry"), "True");
    EXPECT_EQ(header("Timestamp"), firstStamp);
    EXPECT_EQ(seen(), before + 1);
    // Calling it again sends nothing.
    auto again = http->GameChannel();
    // The action has been used by now. Neither a copy of it nor the channel's own Retry() may send
    // A a second time; the ticks give a request queued by mistake the frames to go out.
    BoolAction copy = serverOrLocal.onFinished;
    copy(true);
    again->Retry();
    ticks(5, 0);
    EXPECT_EQ(seen(), before + 1);
}

TEST_F(HttpChannelTest, ARetryActionCalledTwiceSendsOnce) {
    std::vector<HttpAdapter::RetryAction> taken;
    // Subscribes to the channel itself and so gets the bare retry action, without the
    // true-or-false wrapper the front hands to its error listeners.
    game()->ServerException.subscribe(
        [&](int, std::string, HttpAdapter::RetryAction retry) { taken.push_back(std::move(retry)); });
    fault("enterGame", AnswerSpec::Error(905, 1, "busy"));
    auto a = send("enterGame", "A");
    ASSERT_TRUE(settled(a));
    ASSERT_EQ(taken.size(), 1u);
    const std::size_t before = seen();
    // Both calls come before any frame runs, so the second finds the retry queued but not yet
    // sent. It has to be ignored at that point already.
    taken[0]();
    taken[0]();
    ASSERT_TRUE(pumpUntil([&] { return a->answered; }));
    // The condition is never true, so each round just runs to its limit. The rounds leave time for
    // a second copy to reach the server before the count is compared.
    for (int i = 0; i < 50; ++i) pumpUntil([] { return false; }, 1);
    EXPECT_EQ(seen(), before + 1);
}

TEST_F(HttpChannelTest, RetryOfAnEarlierFailureSendsItsOwnRequest) {
    // Two faults, one for A and one for B. The retry of A is then the third request and gets the
    // normal echo.
    fault("enterGame", AnswerSpec::Error(905, 1, "busy"), 2);
    auto a = send("enterGame", "A");
    ASSERT_TRUE(settled(a));
    // Copied out now, because B's failure overwrites serverOrLocal.onFinished with the retry of B.
    BoolAction retryA = serverOrLocal.onFinished;
    auto b = send("enterGame", "B");
    ASSERT_TRUE(settled(b));
    retryA(true);
    ASSERT_TRUE(pumpUntil([&] { return a->answered; }));
    EXPECT_EQ(a->bytes, "A");
    EXPECT_EQ(server.service().Requests().back().message, "A") << "never the later request";
    EXPECT_FALSE(b->answered);
}

TEST_F(HttpChannelTest, RetryWaitsBehindTheRequestInFlight) {
    fault("enterGame", AnswerSpec::Error(905, 1, "busy"));
    auto a = send("enterGame", "A");
    ASSERT_TRUE(settled(a));
    fault("enterGame", AnswerSpec::Hold());
    auto b = send("enterGame", "B");
    // Waits until the server really holds B. Without that B could still be queued, and the order
    // of A's retry and B would prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    const std::size_t before = seen();
    // The retry is accepted at once but only queued: one request in flight per channel holds for
    // retries too.
    serverOrLocal.onFinished(true);
    for (int i = 0; i < 20; ++i) pumpUntil([] { return false; }, 1);
    EXPECT_EQ(seen(), before) << "A waits while B is in flight";
    server.service().ReleaseHeld(); // B ends with an HTTP 503
    ASSERT_TRUE(settled(b));
    ASSERT_TRUE(pumpUntil([&] { return a->answered; }));
    EXPECT_EQ(a->bytes, "A");
}

TEST_F(HttpChannelTest, TimeOutHoldsAForegroundChannelWhileTheRetryIsHeld) {
    // The limit is 2.0 on the manual clock: at exactly 2.0 the request is still waiting, at 2.1 it
    // has timed out. The frame run between the two steps gives a too early time-out the chance to
    // show.
    http->SetCommonTimeOut(2.0f);
    fault("enterGame", AnswerSpec::Hold());
    auto a = send("enterGame", "A");
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    advance(2.0);
    tick(0);
    EXPECT_EQ(gameLocal.calls, 0) << "exactly the limit is not yet a time-out";
    advance(0.1);
    ASSERT_TRUE(settled(a));
    EXPECT_EQ(game()->LastCode(), 800);
    EXPECT_EQ(gameLocal.number, 0);
    EXPECT_EQ(a->glexCalls, 1);
    EXPECT_TRUE(game()->IsInRequest());
    // B is queued behind a channel that has nothing in flight but is reserved for A's retry.
    // Sending B first would change the order the game asked for.
    auto b = send("enterGame", "B");
    for (int i = 0; i < 20; ++i) pumpUntil([] { return false; }, 1);
    EXPECT_FALSE(b->answered) << "B waits for the retry";
    // Sends A again, which gets the echo since its fault is used up; when A is done the channel
    // moves on to B by itself.
    gameLocal.onFinished(true);
    ASSERT_TRUE(pumpUntil([&] { return a->answered && b->answered; }));
    EXPECT_EQ(a->bytes, "A");
    EXPECT_EQ(b->bytes, "B");
    EXPECT_FALSE(game()->IsInRequest());
    server.service().ReleaseHeld();
}

TEST_F(HttpChannelTest, TimeOutFreesTheChannelWhenNobodyHoldsTheRetry) {
    http->SetCommonTimeOut(1.0f);
    struct Way {
        const char* name;
        std::function<void()> afterFailure;
    };
    // Three ways to leave a time-out without a retry: the action is dropped on arrival, it is
    // answered with false, or the listeners are removed together with what they hold.
    const Way ways[] = {
        {"listener drops it", [this] { keepRetry = false; }},
        {"declined", [this] { gameLocal.onFinished(false); }},
        {"listeners cleared", [this] { http->SetErrorListeners(nullptr, nullptr, false); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Dropping on arrival must be arranged before the failure comes, while the other two ways
        // act on a failure already delivered. Hence the name is tested once here and once after
        // the time-out.
        keepRetry = std::string(way.name) != "listener drops it";
        fault("enterGame", AnswerSpec::Hold(30));
        auto a = send("enterGame", "A");
        ASSERT_TRUE(pumpUntil([&] { return server.service().Held() >= 1; }));
        advance(1.1);
        ASSERT_TRUE(settled(a));
        if (std::string(way.name) != "listener drops it") way.afterFailure();
        EXPECT_FALSE(game()->IsInRequest());
        // A free flag alone is not enough: B has to get through as well, though the server still
        // holds the abandoned A.
        auto b = send("enterGame", "B");
        ASSERT_TRUE(settled(b));
        EXPECT_EQ(b->bytes, "B");
        server.service().ReleaseHeld();
        SetUp(); // listeners back
    }
}

TEST_F(HttpChannelTest, CheckResourceWaitsItsOwnTimeOut) {
    http->SetCommonTimeOut(2.0f);
    http->SetCheckResTimeOut(5.0f);
    // "*" matches both operations, and the two faults cover one request on each channel. Held()
    // reaching 2 also shows that the channels do not wait for each other.
    fault("*", AnswerSpec::Hold(60), 2);
    auto game = send("enterGame", "g");
    auto info = send("CheckResource", "c", true);
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 2; }));
    // The clock reads 2.1 after this step, past the game limit of 2.0; then 4.9, still under the
    // 5.0 of CheckResource; then 5.1, past it.
    advance(2.1);
    ASSERT_TRUE(settled(game));
    EXPECT_EQ(info->glexCalls, 0);
    advance(2.8);
    tick(0);
    EXPECT_EQ(info->glexCalls, 0);
    advance(0.2);
    ASSERT_TRUE(settled(info));
    EXPECT_EQ(info->glexCalls, 1);
    server.service().ReleaseHeld();
}

TEST_F(HttpChannelTest, BackgroundFailuresGoToTheRequestsOwnCallbacksOnly) {
    // The limit is 1.0, so the 1.1 advanced below ends the held request. Unlike on the game
    // channel no retry is offered, so nothing keeps the channel busy.
    http->SetCommonTimeOut(1.0f);
    fault("enterGame", AnswerSpec::Hold(60));
    auto slow = send("enterGame", "s", true);
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    advance(1.1);
    ASSERT_TRUE(settled(slow));
    EXPECT_EQ(slow->glexCalls, 1);
    EXPECT_EQ(slow->number, 0);
    EXPECT_FALSE(http->InfoChannel()->IsInRequest()) << "a background time-out frees the channel at once";
    fault("enterGame", AnswerSpec::Error(920, 3, "quit"));
    auto bad = send("enterGame", "b", true);
    ASSERT_TRUE(settled(bad));
    EXPECT_EQ(bad->sexCalls, 1);
    // The request's own callback gets the action 3, not the code 920, the same number a listener
    // would get on the game channel.
    EXPECT_EQ(bad->number, 3);
    EXPECT_EQ(bad->text, "quit");
    EXPECT_EQ(serverOrLocal.calls + gameLocal.calls, 0) << "no listener hears the background channel";
    server.service().ReleaseHeld();
}

TEST_F(HttpChannelTest, AStartFailureIsReportedAndFreesTheChannel) {
    std::vector<std::string> messages;
    http->SetCallbackException([&](const std::string& m) { messages.push_back(m); });
    int finished = 0;
    http->SetRequestListeners(
        nullptr, [&](bool) { ++finished; }, true);
    // Fails before anything is sent, because the new param has no bytes. Passing null callbacks
    // shows that the report reaches the exception callback without them.
    http->HttpRequest("enterGame", LuaHttpParam::CreateHttpParam(), nullptr, nullptr, nullptr, false, false, 0);
    // The operation name travels in the "URL" header, so a line break inside it makes the header
    // invalid and the start fails.
    http->HttpRequest("bad\r\nheader", param("x"), nullptr, nullptr, nullptr, false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return messages.size() == 2; }));
    EXPECT_NE(messages[0].find("the request has no bytes | "), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("invalid request header"), std::string::npos) << messages[1];
    // A failed start still raises the end event, so whoever counts starts against ends, for a
    // waiting mask for example, comes out even.
    EXPECT_EQ(finished, 2) << "every start has its end";
    EXPECT_FALSE(game()->IsInRequest());
    auto r = send("enterGame", "after");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(r->bytes, "after");
}

TEST_F(HttpChannelTest, AThrowingCallbackDoesNotStopTheChannel) {
    // The exception leaves the game's own callback. It has to be caught and logged by the channel,
    // or "two" would stay in the queue.
    http->HttpRequest(
        "enterGame", param("one"), [](std::shared_ptr<LuaHttpParam>) { throw std::runtime_error("callback broke"); },
        nullptr, nullptr, false, false, 0);
    auto r = send("enterGame", "two");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(r->bytes, "two");
    EXPECT_GE(errorLogs("callback broke"), 1);
}

TEST_F(HttpChannelTest, DataOfEveryAnswerReachesTheListenerFirst) {
    AnswerSpec withData = AnswerSpec::Echo();
    withData.datas = {{"hero", "H", 1, 2}};
    withData.sysTblVersion = 7;
    // Changes the standing answer of the operation instead of adding a fault, so it also serves
    // the login request at the end of this test.
    server.service().SetOperation("enterGame", withData);
    std::vector<std::string> order;
    http->SetDataListeners(
        [&](std::shared_ptr<LuaHttpResp> resp) {
            // Records the number of data entries, here 1, in the same list as the answer callback,
            // so one comparison checks both the content and the order.
            order.push_back("data " + std::to_string(resp->DataList()->Count()));
        },
        true);
    http->HttpRequest(
        "enterGame", param("x"), [&](std::shared_ptr<LuaHttpParam>) { order.push_back("answer"); }, nullptr, nullptr,
        false, false, 0);
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"data 1", "answer"}));
    EXPECT_EQ(http->SysTblVersion(), 7);
    // An error description carries data too; a version of 0 leaves the stored one.
    AnswerSpec err = AnswerSpec::Error(930, 1, "e");
    err.datas = {{"k", "v", 0, 0}};
    err.sysTblVersion = 0;
    fault("enterGame", err);
    auto r = send("enterGame", "y");
    ASSERT_TRUE(settled(r));
    // The last entry before this request was "answer" and send() adds nothing to the list, so
    // "data 1" at the end can only come from the error description.
    EXPECT_EQ(order.back(), "data 1");
    EXPECT_EQ(http->SysTblVersion(), 7);
    // The login channel passes no data on.
    order.clear();
    bool done = false;
    http->LoginHttpRequest(
        "enterGame", param("z"), [&](std::shared_ptr<LuaHttpParam>) { done = true; }, nullptr, nullptr, false, false,
        0);
    // The server sends the same data entry to the login channel, so the list staying empty is the
    // doing of the channel and not of the answer.
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_TRUE(order.empty());
}

TEST_F(HttpChannelTest, DeInitStopsEverythingAndKeepsTheSession) {
    fault("enterGame", AnswerSpec::Hold(60));
    auto r = send("enterGame", "x");
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    const std::string cookie = http->Cookie();
    // Called with an exchange in flight. It clears the channel's work and its subscribers but not
    // the session, so cookie and connected state are compared afterwards.
    http->DeInit();
    EXPECT_FALSE(game()->IsInRequest());
    EXPECT_EQ(game()->LastRequest(), nullptr);
    EXPECT_FALSE(http->ServerException());
    EXPECT_EQ(http->Cookie(), cookie);
    EXPECT_TRUE(http->IsServerConnected());
    server.service().ReleaseHeld();
    // The held answer has been released, and these rounds give it time to arrive. A callback from
    // the stopped exchange would show in r.
    for (int i = 0; i < 100; ++i) pumpUntil([] { return false; }, 1);
    EXPECT_FALSE(r->answered || r->glexCalls || r->sexCalls) << "a stopped exchange calls nobody";
    // Goes through without another handshake, because the session key was kept.
    auto again = send("enterGame", "y");
    ASSERT_TRUE(settled(again));
    EXPECT_EQ(again->bytes, "y");
}

TEST_F(HttpChannelTest, AFailedHandshakeLeavesTheLoginChannelsQueueAlone) {
    fault("enterGame", AnswerSpec::Hold(60));
    // Shared and captured by value, since the login request is still pending when the test body
    // ends and its callback must not write to a dead local.
    auto held = std::make_shared<bool>(false);
    http->LoginHttpRequest(
        "enterGame", param("L1"), [held](std::shared_ptr<LuaHttpParam>) { *held = true; }, nullptr, nullptr, false,
        false, 0);
    // L1 has to be in flight before the handshake starts, as the point is what a failing handshake
    // does to a channel that is already taken.
    ASSERT_TRUE(pumpUntil([&] { return server.service().Held() == 1; }));
    fault("firstConnect", AnswerSpec::Error(940, 1, "no"));
    bool failed = false;
    http->ConnectServer(nullptr, [&](int, const std::string&) { failed = true; });
    ASSERT_TRUE(pumpUntil([&] { return failed; }));
    EXPECT_TRUE(http->LoginChannel()->IsInRequest()) << "the queued request still owns the channel";
    server.service().ReleaseHeld();
}

// A fixture of its own, because SetUp of HttpChannelTest would already have made the handshake.
class HttpChannelUnconnected : public GameHttpTest {};

TEST_F(HttpChannelUnconnected, ARequestBeforeAnyHandshakeIsRefusedAtTheStart) {
    GameServer server;
    HttpBehaviour* http = frontAt(server.url());
    std::string message;
    http->SetCallbackException([&](const std::string& m) { message = m; });
    http->HttpRequest("enterGame", param("x"), nullptr, nullptr, nullptr, false, false, 0);
    // Checked without pumping any frame: the refusal comes from within HttpRequest itself, and the
    // channel is free again when the call returns.
    EXPECT_NE(message.find("no session key"), std::string::npos) << message;
    EXPECT_FALSE(http->GameChannel()->IsInRequest());
    EXPECT_EQ(server.service().RequestCount(), 0u);
}

// ---- what the transport can do to an exchange ----

namespace {

// A proxy on loopback in front of the game service: forwards each request
// (headers and body) and relays the answer on the same kept-alive
// connection, unless `drop` says to read the request whole and close the
// connection without a word.
class DroppingProxy {
public:
    // The handler runs once per client connection and loops over its requests, with one upstream
    // client to match. Returning from it closes the connection, which is how both a drop and an
    // upstream failure look to the client.
    explicit DroppingProxy(int upstreamPort)
        : m_peer([this, upstreamPort](vesk::testing::ScriptedHttpPeer::Connection& c) {
              httplib::Client upstream("127.0.0.1", upstreamPort);
              upstream.set_keep_alive(true);
              while (auto r = c.readRequest()) {
                  // The request has been read whole by now, so the client has finished sending and
                  // cannot tell whether it was processed.
                  if (drop && drop(*r)) return;
                  httplib::Headers headers;
                  std::string type;
                  std::size_t at = r->head.find("\r\n");
                  // Starts at the line end of the request line and takes one header per round. In
                  // "POST /game HTTP/1.1\r\nURL: a\r\n" at is 19, the line runs from 21 to 27, and
                  // the pair becomes "URL" and "a". A missing last line end makes at npos and ends
                  // the loop.
                  while (at != std::string::npos && at + 2 < r->head.size()) {
                      const std::size_t end = r->head.find("\r\n", at + 2);
                      const std::string line = r->head.substr(at + 2, end - at - 2);
                      const auto colon = line.find(':');
                      if (colon != std::string::npos) {
                          const std::string name = line.substr(0, colon);
                          std::string value = line.substr(colon + 1);
                          value.erase(0, value.find_first_not_of(' '));
                          // The content type is passed to Post separately. Host and Content-Length
                          // are left out because the upstream client writes its own, and copies
                          // would send them twice.
                          if (name == "Content-Type") type = value;
                          else if (name != "Host" && name != "Content-Length") headers.emplace(name, value);
                      }
                      at = end;
                  }
                  auto res = upstream.Post(r->path.c_str(), headers, r->body, type.c_str());
                  if (!res) return;
                  if (!c.answer(res->status, res->body)) return;
              }
          }) {}
    std::string url() const { return m_peer.url("/game"); }
    std::vector<vesk::testing::ScriptedHttpPeer::Request> requests() { return m_peer.requests(); }
    // Empty means forward everything. Declared before m_peer so that it exists before the peer can
    // call the handler and is destroyed after the peer.
    std::function<bool(const vesk::testing::ScriptedHttpPeer::Request&)> drop;

private:
    vesk::testing::ScriptedHttpPeer m_peer;
};

int countOf(const std::vector<vesk::testing::ScriptedHttpPeer::Request>& list, const std::string& op,
            const std::string& retry) {
    int n = 0;
    // Adds 1 for a request where both headers match. A request lacking either header does not
    // match and is not counted.
    for (const auto& r : list) n += r.header("URL") == op && r.header("Retry") == retry;
    return n;
}

} // namespace

// The kept-alive connection of the game channel closes after the request
// went out and before any answer. libcurl would send "enterGame" again on a
// new connection by itself, both marked "Retry: False", and the client
// would report success: a payment or a reward claimed twice. The exchange
// fails as a network failure instead (800: the foreground channel waits for
// the retry action), and the retry sends it once more, marked "Retry: True".
TEST_F(HttpChannelTest, AConnectionDroppedWithoutAnAnswerNeverSendsTheRequestTwice) {
    DroppingProxy proxy(server.port());
    http->SetGameHttpServerURL(proxy.url());
    // Opens the connection and leaves it idle. The drop must hit a reused connection, because that
    // is the case in which libcurl resends on its own.
    auto warm = send("getLoginBroadcast", "hi");
    ASSERT_TRUE(settled(warm));
    ASSERT_TRUE(warm->answered) << "the connection is open and kept";
    // Drops only first attempts of "enterGame". The retry carries "Retry: True" and passes, so the
    // predicate can stay in place for the whole test.
    proxy.drop = [](const vesk::testing::ScriptedHttpPeer::Request& r) {
        return r.header("Retry") == "False" && r.header("URL") == "enterGame";
    };
    auto pay = send("enterGame", "pay 100");
    ASSERT_TRUE(settled(pay));
    EXPECT_FALSE(pay->answered);
    EXPECT_EQ(game()->LastCode(), 800);
    EXPECT_EQ(gameLocal.calls, 1);
    EXPECT_TRUE(game()->IsInRequest()) << "held for the retry";
    EXPECT_EQ(countOf(proxy.requests(), "enterGame", "False"), 1) << "sent once";
    EXPECT_EQ(game()->LastCause(), "The connection closed before an answer; the request is not sent again");
    EXPECT_EQ(countOf(proxy.requests(), "enterGame", "True"), 0);
    for (const auto& r : server.service().Requests()) EXPECT_NE(r.operation, "enterGame") << "never reached the game";

    ASSERT_TRUE(gameLocal.onFinished);
    gameLocal.onFinished(true);
    ASSERT_TRUE(pumpUntil([&] { return pay->answered; }));
    EXPECT_EQ(pay->bytes, "pay 100");
    EXPECT_EQ(countOf(proxy.requests(), "enterGame", "False"), 1);
    EXPECT_EQ(countOf(proxy.requests(), "enterGame", "True"), 1);
    // Counted at the game service, behind the proxy: the dropped attempt appears in the proxy's
    // list but not here, so the service saw the payment once.
    int reached = 0;
    for (const auto& r : server.service().Requests()) reached += r.operation == "enterGame";
    EXPECT_EQ(reached, 1) << "processed once, as the retry";
    EXPECT_FALSE(game()->IsInRequest());
}

// A redirect answer is read like any other answer, never followed: no
// game header, no session cookie and no body goes to another host.
TEST_F(HttpChannelTest, RedirectAnswersAreReadAsAnswers) {
    // Would answer anyone who came. Its request list staying empty is the proof that no redirect
    // was followed.
    vesk::testing::ScriptedHttpPeer elsewhere([](vesk::testing::ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) c.answer(200, std::string(40, 'e'));
    });
    const std::string away = elsewhere.url("/take");
    vesk::testing::ScriptedHttpPeer redirector([&](vesk::testing::ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            // The operation name chooses the redirect: an empty 302, a 307 with 5 bytes, and a 307
            // with 40 bytes pointing back to this same peer. A client following the last would
            // show up as a fourth request here.
            const std::string op = r->header("URL").value_or("");
            if (op == "a") c.answer(302, "", "Location: " + away + "\r\n");
            else if (op == "b") c.answer(307, "short", "Location: " + away + "\r\n");
            else c.answer(307, std::string(40, 'p'), "Location: /game\r\n");
        }
    });
    http->SetGameHttpServerURL(redirector.url("/game"));
    // The codes are those of the result-code table, chosen by the body alone: nothing gives 811, 5
    // bytes 812, 40 bytes without a valid digest 813.
    const std::pair<const char*, int> cases[] = {{"a", 811}, {"b", 812}, {"c", 813}};
    for (const auto& [op, code] : cases) {
        SCOPED_TRACE(op);
        gameLocal = {};
        auto r = send(op, "body");
        ASSERT_TRUE(settled(r));
        EXPECT_EQ(game()->LastCode(), code);
        EXPECT_NE(game()->LastCause().find("redirect not followed"), std::string::npos) << game()->LastCause();
        EXPECT_EQ(gameLocal.calls, 1);
    }
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(redirector.requests().size(), 3u) << "each POST sent once, none re-posted";
}

// An answer past the bound ends as a network failure, like a link that
// broke: 800, and the foreground channel waits for the retry.
TEST_F(HttpChannelTest, AnAnswerOverTheBoundIsANetworkFailure) {
    // MaxAnswerBytes is shared by all channels. Restoring it in a destructor also covers an ASSERT
    // that leaves the test early, so later tests get the old bound.
    struct Bound {
        std::uint64_t old = HttpAdapter::MaxAnswerBytes;
        ~Bound() { HttpAdapter::MaxAnswerBytes = old; }
    } bound;
    HttpAdapter::MaxAnswerBytes = 4096;
    // One byte over the bound of 4096. The fault counts once, so the retry gets the short echo,
    // which fits.
    fault("enterGame", AnswerSpec::Raw(std::string(4097, 'x')));
    auto r = send("enterGame", "req");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(game()->LastCode(), 800);
    EXPECT_TRUE(game()->IsInRequest());
    ASSERT_TRUE(gameLocal.onFinished);
    gameLocal.onFinished(true);
    ASSERT_TRUE(pumpUntil([&] { return r->answered; }));
    EXPECT_EQ(r->bytes, "req");
}

// An error answer whose description cannot be read is 800 ("unreadable
// error"), with what 800 means on a foreground channel: busy until Retry.
TEST_F(HttpChannelTest, AnUnreadableErrorAnswerIs800AndHoldsTheChannelUntilTheRetry) {
    // The frame starts with 9 where the ordinary answers use 0, which marks an error. Four 0xff
    // bytes all have the protobuf continuation bit set, so no complete field can be read from
    // them.
    fault("enterGame", AnswerSpec::Raw(game_test::frame(9, "\xff\xff\xff\xff")));
    auto r = send("enterGame", "req");
    ASSERT_TRUE(settled(r));
    EXPECT_EQ(game()->LastCode(), 800);
    EXPECT_EQ(gameLocal.calls, 1);
    EXPECT_EQ(gameLocal.number, 0);
    EXPECT_TRUE(game()->IsInRequest()) << "busy until the retry";
    const std::size_t before = seen();
    // Queued while the channel is reserved. It must neither reach the server nor overtake the
    // retry, and it follows by itself once the retry is answered.
    auto next = send("enterGame", "next");
    for (int i = 0; i < 20; ++i) tick(0);
    EXPECT_EQ(seen(), before) << "the next request waits";
    EXPECT_FALSE(next->answered);
    gameLocal.onFinished(true);
    ASSERT_TRUE(pumpUntil([&] { return r->answered && next->answered; }));
    EXPECT_EQ(r->bytes, "req");
    EXPECT_EQ(next->bytes, "next");
}

// An error description with code 0 is an answer of no bytes; one with a
// code below 0 a failure nobody is told of. Neither keeps the channel.
TEST_F(HttpChannelTest, ErrorDescriptionsWithCodeZeroOrBelow) {
    int data = 0;
    // Subscribed on the game channel itself, to show that the description is passed on as data
    // even when no failure is reported.
    game()->ServerDataReceived.subscribe([&](std::shared_ptr<IHttpResp>) { ++data; });
    fault("enterGame", AnswerSpec::Error(0, ExceptionDesp::Action_Logout, "out", 3));
    auto zero = send("enterGame", "req");
    ASSERT_TRUE(settled(zero));
    EXPECT_TRUE(zero->answered);
    EXPECT_EQ(zero->bytes, "");
    EXPECT_EQ(serverOrLocal.calls + gameLocal.calls, 0);
    EXPECT_FALSE(game()->IsInRequest());
    EXPECT_EQ(game()->LastRequest(), nullptr);
    EXPECT_EQ(data, 1) << "the description reached the data listeners";

    fault("enterGame", AnswerSpec::Error(-2, ExceptionDesp::Action_Logout, "neg", 4));
    auto below = send("enterGame", "req");
    // settled() would wait in vain here, as no callback of the request runs. The code together
    // with the freed channel is the only sign that the exchange is over.
    ASSERT_TRUE(pumpUntil([&] { return game()->LastCode() == -2 && !game()->IsInRequest(); }));
    EXPECT_FALSE(below->answered);
    EXPECT_EQ(below->sexCalls + below->glexCalls, 0);
    EXPECT_EQ(serverOrLocal.calls + gameLocal.calls, 0);
    // The count runs on from the first half, so 2 means one more delivery for the negative code.
    EXPECT_EQ(data, 2);
}

// WebRequest against hostile and unreliable peers on loopback: endless and
// oversized bodies, a failure inside the body callback, slow links measured
// on the manual clock, kept-alive connections that close without an answer,
// redirects, shutdown, and completion exactly once.
#include "support/engine/EngineFixture.h"
#include "support/engine/ScriptedHttpPeer.h"

#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace engine::net;
using vesk::testing::PeerGate;
using vesk::testing::ScriptedHttpPeer;

namespace {

// Requests advance as the test ticks. Since the helpers tick with 0, engine time moves just where
// a test passes a positive step, which makes the time-out tests exact however long the peers
// really take.
class TransferLimitsTest : public vesk::testing::EngineTest {
protected:
    // Frames on a still clock until pred holds; bounded by wall time (the
    // peers answer in real time), never asserted on.
    template <typename P>
    bool until(P pred, double maxSeconds = 10.0) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            tick(0);
            std::this_thread::yield();
        }
        return true;
    }
    // Done covers failure as well as success, so callers still check result(). The URL in the
    // message tells which request hung.
    void finish(const WebRequest::Ptr& req) {
        ASSERT_TRUE(until([&] { return req->isDone(); })) << req->url();
    }
};

// Frames bytes for chunked transfer coding: the size in hex, a line end, the data, a line end.
// 7001 bytes give "1b59\r\n" in front. An empty string would give "0\r\n\r\n", which ends the
// body, so pieces must not be empty.
std::string chunk(const std::string& bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
    return size + bytes + "\r\n";
}

TEST_F(TransferLimitsTest, AnEndlessChunkedBodyEndsCleanlyAtTheBound) {
    std::atomic<std::size_t> sentBytes{0};
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        if (!c.readRequest()) return;
        if (!c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")) return;
        // Fifteen pieces make 983040 bytes, still under the bound of 1000000; the sixteenth brings
        // 1048576 and crosses it. The peer goes on sending until a send fails or it is told to
        // stop.
        const std::string piece = chunk(std::string(64 * 1024, 'z'));
        while (!c.stopping() && c.send(piece)) sentBytes += 64 * 1024;
    });
    auto req = WebRequest::get(peer.url("/endless"));
    req->setMaxBodyBytes(1000000);
    auto task = req->send();
    finish(req);
    // The task reports that the request ended, not that it went well: it succeeds here while
    // result() and error() carry the failure.
    EXPECT_TRUE(task.isSucceeded());
    EXPECT_EQ(req->result(), WebResult::ConnectionError);
    EXPECT_EQ(req->error(), "The body exceeds the limit of 1000000 bytes");
    EXPECT_LE(req->data().size(), 1000000u);
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

TEST_F(TransferLimitsTest, ABodyAnnouncedOverTheBoundIsRefusedBeforeItArrives) {
    PeerGate release;
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        if (!c.readRequest()) return;
        // The announced length is one byte over the bound, but just 1000 bytes follow and the
        // connection stays open. The refusal can therefore come neither from counting bytes nor
        // from a close.
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 5000000\r\n\r\n" + std::string(1000, 'a'));
        release.wait(); // the rest never comes
    });
    auto req = WebRequest::get(peer.url("/big"));
    req->setMaxBodyBytes(4999999);
    req->send();
    finish(req);
    // The gate opens after the request has ended. Opened earlier, the peer's handler would return
    // and the closing connection could end the request for another reason.
    release.open();
    EXPECT_EQ(req->result(), WebResult::ConnectionError);
    EXPECT_EQ(req->error(), "The body exceeds the limit of 4999999 bytes");
    // Exactly at the bound is fine.
    ScriptedHttpPeer exact([&](ScriptedHttpPeer::Connection& c) {
        while (c.readRequest()) c.answer(200, std::string(300, 'e'));
    });
    auto ok = WebRequest::get(exact.url("/exact"));
    // 300 bytes against a bound of 300: the limit is inclusive.
    ok->setMaxBodyBytes(300);
    ok->send();
    finish(ok);
    EXPECT_EQ(ok->result(), WebResult::Success) << ok->error();
    EXPECT_EQ(ok->data().size(), 300u);
}

// A failure inside libcurl's body callback (here std::bad_alloc: no room
// for the length a hostile peer announces to a request without a bound)
// ends that request alone; others in flight and later ones go on.
TEST_F(TransferLimitsTest, AFailureInsideTheBodyCallbackEndsOnlyItsRequest) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator ends the program on an allocation it cannot serve instead of throwing";
#endif
    PeerGate slow;
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            if (r->path == "/absurd") {
                // The length still fits a signed 64-bit integer, whose maximum is about 9.22e18,
                // so it is a valid number to parse. The wait afterwards keeps the connection open,
                // so a close cannot be what ends the request.
                c.send("HTTP/1.1 200 OK\r\nContent-Length: 9000000000000000000\r\n\r\nxxxx");
                slow.wait();
                return;
            }
            if (r->path == "/slow") slow.wait();
            c.answer(200, "fine " + r->path);
        }
    });
    auto other = WebRequest::get(peer.url("/slow"));
    other->send();
    auto bad = WebRequest::get(peer.url("/absurd"));
    // With the largest possible bound the size check lets the announced length through, and the
    // failure arises where room for the body is made.
    bad->setMaxBodyBytes(UINT64_MAX);
    int badCompletions = 0;
    bad->send().onCompleted([&](const engine::async::Task<void>&) { ++badCompletions; });
    finish(bad);
    EXPECT_EQ(badCompletions, 1);
    EXPECT_EQ(bad->result(), WebResult::ConnectionError);
    // rfind with position 0 tests for a prefix. What follows the prefix is left open and printed
    // on failure.
    EXPECT_EQ(bad->error().rfind("The body could not be kept: ", 0), 0u) << bad->error();
    // The peer still holds /slow at the gate, so this request was in flight during the failure and
    // must not have been ended by it.
    EXPECT_FALSE(other->isDone());
    slow.open();
    finish(other);
    EXPECT_EQ(other->result(), WebResult::Success);
    EXPECT_EQ(other->text(), "fine /slow");
    auto later = WebRequest::get(peer.url("/later"));
    later->send();
    finish(later);
    EXPECT_EQ(later->text(), "fine /later");
    EXPECT_EQ(badCompletions, 1) << "completed once";
}

// A slow link: bytes come in eight pieces; between two pieces 0.625 s of
// engine real time pass (5 s in all) and the request still finishes, its
// limit being 1 s without a byte. Then the peer stops sending: the request
// ends 1 s after the last byte.
TEST_F(TransferLimitsTest, TheInactivityLimitCountsFromTheLastByteOnTheManualClock) {
    constexpr int kPieces = 8;
    constexpr std::size_t kPiece = 8 * 1024;
    // One gate per piece: the peer sends piece i when the test opens gate i, so the test decides
    // at which engine time each piece arrives.
    PeerGate gates[kPieces];
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            const bool stall = r->path == "/stall";
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPiece * kPieces) + "\r\n\r\n");
            for (int i = 0; i < kPieces; ++i) {
                if (!gates[i].wait()) return;
                if (!c.send(std::string(kPiece, static_cast<char>('a' + i)))) return;
                if (stall) {
                    c.waitForClose();
                    return;
                }
            }
        }
    });
    auto req = WebRequest::get(peer.url("/trickle"));
    req->setInactivityTimeout(1.0);
    req->send();
    for (int i = 0; i < kPieces; ++i) {
        gates[i].open();
        // The piece must have been counted before the clock moves. Otherwise the step below could
        // be added to the wait for a piece that is still on its way.
        ASSERT_TRUE(until([&] { return req->downloadedBytes() == (i + 1) * kPiece || req->isDone(); })) << i;
        // Each step stays under the 1 s limit, while the eight together make 5 s. A limit counted
        // from the start would end the request at the second step, at 1.25 s.
        tick(0.625);
        // After the last piece the request may already be done, which is fine if it succeeded;
        // just an early failure stops the test.
        ASSERT_FALSE(req->isDone() && req->result() != WebResult::Success) << i << ": " << req->error();
    }
    finish(req);
    EXPECT_EQ(req->result(), WebResult::Success) << req->error();
    EXPECT_EQ(req->data().size(), kPiece * kPieces);

    // By now the peer has passed all the gates for the first request. Closing them makes them hold
    // again for /stall, which needs gate 0 and then sends nothing more.
    for (auto& g : gates) g.close();
    auto stalled = WebRequest::get(peer.url("/stall"));
    stalled->setInactivityTimeout(1.0);
    stalled->send();
    // This half second tells the two ways of counting apart. From the start, 0.5 + 2 * 0.25 would
    // reach 1 s after two frames; from the last byte it takes four.
    tick(0.5); // half a second before the first byte
    gates[0].open();
    ASSERT_TRUE(until([&] { return stalled->downloadedBytes() == kPiece; }));
    tick(0); // the watch notes the byte at this frame's time
    int frames = 0;
    // The cap of 20 frames turns a time-out that never fires into a failed count instead of an
    // endless loop.
    while (!stalled->isDone() && frames < 20) {
        tick(0.25);
        ++frames;
    }
    EXPECT_EQ(frames, 4) << "1 s after the last byte, not after the start";
    EXPECT_EQ(stalled->result(), WebResult::ConnectionError);
    EXPECT_EQ(stalled->error(), "No data received for 1 s");
    EXPECT_EQ(stalled->downloadedBytes(), kPiece);
}

TEST_F(TransferLimitsTest, TheTotalLimitStillCountsFromTheStart) {
    PeerGate late;
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        if (!c.readRequest()) return;
        c.send("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n12345");
        late.wait();
    });
    auto req = WebRequest::get(peer.url("/t"));
    req->setTimeout(2.0);
    req->send();
    // Five of the ten bytes arrive while the clock stands still, so the whole limit is left when
    // the loop starts. Those bytes must not extend it.
    ASSERT_TRUE(until([&] { return req->downloadedBytes() == 5; }));
    int frames = 0;
    while (!req->isDone() && frames < 20) {
        tick(0.5);
        ++frames;
    }
    late.open();
    // Four frames of 0.5 s make the 2.0 s of the limit. The error text also differs from that of
    // the inactivity limit, so a mix-up of the two would show.
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(req->error(), "Request timeout");
}

// The peer answers the first request on a connection and keeps it open,
// then reads the second request whole and closes without a word. libcurl
// would send that request again on a new connection by itself; a POST must
// not be (a payment sent twice), a GET may.
TEST_F(TransferLimitsTest, AKeptAliveConnectionClosedWithoutAnAnswerDoesNotSendAPostTwice) {
    // Each method gets a peer of its own, so connection indexes and the list of requests start
    // afresh.
    for (const std::string method : {"POST", "GET"}) {
        SCOPED_TRACE(method);
        ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
            int n = 0;
            while (auto r = c.readRequest()) {
                // The counter moves on connection 0 alone, because && skips ++n on the others. The
                // first request there is answered, the second is read and dropped, and later
                // connections answer whatever they get.
                if (c.index() == 0 && ++n == 2) return; // closes without answering
                c.answer(200, "answer to " + r->body + r->path);
            }
        });
        // The word travels in the body of a POST and in the path of a GET. The answer repeats body
        // and path, so it shows which request it belongs to.
        auto make = [&](const std::string& what) {
            return method == "POST" ? WebRequest::post(peer.url("/game"), what, "application/x-protobuf")
                                    : WebRequest::get(peer.url("/" + what));
        };
        auto first = make("one");
        first->send();
        finish(first);
        ASSERT_EQ(first->result(), WebResult::Success) << first->error();
        auto second = make("two");
        second->send();
        finish(second);
        // The list is taken before the third request is sent, which would otherwise add to the
        // counts below.
        const auto seen = peer.requests();
        if (method == "POST") {
            EXPECT_EQ(second->result(), WebResult::ConnectionError);
            EXPECT_EQ(second->error(), "The connection closed before an answer; the request is not sent again");
            ASSERT_EQ(seen.size(), 2u) << "sent once";
            EXPECT_EQ(seen[1].body, "two");
            // Connection 0 proves that the POST reused the kept-alive connection. On a fresh one
            // it would simply have been answered and the case not tested.
            EXPECT_EQ(seen[1].connection, 0);
        } else {
            EXPECT_EQ(second->result(), WebResult::Success) << second->error();
            EXPECT_EQ(second->text(), "answer to /two");
            // The three are "one" and "two" on the first connection, then "two" again on a new
            // one.
            EXPECT_EQ(seen.size(), 3u) << "a GET is sent again on a new connection";
        }
        // The channel is usable afterwards.
        auto third = make("three");
        third->send();
        finish(third);
        EXPECT_EQ(third->result(), WebResult::Success) << third->error();
    }
}

// Redirects: a GET follows them on its own scheme, host and port only; a
// POST never does. What is not followed is a ProtocolError with the 3xx
// status and the body as it came.
TEST_F(TransferLimitsTest, RedirectsAreFollowedOnTheSameHostOnly) {
    ScriptedHttpPeer elsewhere([](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) c.answer(200, "elsewhere");
    });
    // The second peer is also on loopback and differs in its port, which is already enough to make
    // it another destination.
    const std::string away = elsewhere.url("/stolen");
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            if (r->path == "/here") c.answer(302, "", "Location: /target\r\n");
            else if (r->path == "/target") c.answer(200, "target " + r->method);
            else if (r->path == "/away302") c.answer(302, "moved", "Location: " + away + "\r\n");
            else if (r->path == "/away307") c.answer(307, "again", "Location: " + away + "\r\n");
            else if (r->path == "/post307") c.answer(307, "body of 307", "Location: /target\r\n");
            else if (r->path == "/loop") c.answer(302, "", "Location: /loop\r\n");
            else c.answer(404, "");
        }
    });
    auto same = WebRequest::get(peer.url("/here"));
    same->send();
    finish(same);
    EXPECT_EQ(same->result(), WebResult::Success);
    EXPECT_EQ(same->text(), "target GET");

    struct Case {
        std::string path;
        bool post;
        long status;
        std::string body;
    };
    // Each case is path, POST or GET, expected status and expected body. /away307 appears with
    // both methods; POST to /here repeats the redirect that a GET has just followed and must stop
    // at the 302 with its empty body.
    const Case cases[] = {{"/away302", false, 302, "moved"},
                          {"/away307", false, 307, "again"},
                          {"/away307", true, 307, "again"},
                          {"/post307", true, 307, "body of 307"},
                          {"/here", true, 302, ""}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path + (k.post ? " POST" : " GET"));
        auto req = k.post ? WebRequest::post(peer.url(k.path), "secret", "") : WebRequest::get(peer.url(k.path));
        // The header gives a wrongly followed redirect something to leak; the check on the other
        // peer's requests below covers it.
        req->setRequestHeader("Session", "cookie");
        req->send();
        finish(req);
        EXPECT_EQ(req->result(), WebResult::ProtocolError);
        EXPECT_EQ(req->responseCode(), k.status);
        EXPECT_EQ(req->data(), k.body);
        EXPECT_NE(req->error().find(std::to_string(k.status)), std::string::npos) << req->error();
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "nothing, and no Session header, went to the other host";
    int targets = 0;
    // The comparison adds 1 for a match and 0 otherwise. /post307 and POST /here both point to
    // /target, so a followed POST would raise the sum above 1.
    for (const auto& r : peer.requests()) targets += r.path == "/target";
    EXPECT_EQ(targets, 1) << "only the first GET reached the target; no POST was sent on";

    // The peer has already logged the earlier cases, so the loop is measured as a difference.
    const std::size_t before = peer.requests().size();
    auto loop = WebRequest::get(peer.url("/loop"));
    loop->send();
    finish(loop);
    EXPECT_EQ(loop->result(), WebResult::ProtocolError);
    // The first request plus kMaxRedirects followed ones reach the peer. The next redirect is not
    // followed and ends the request as a ProtocolError.
    EXPECT_EQ(peer.requests().size() - before, 1u + WebRequest::kMaxRedirects);
}

TEST_F(TransferLimitsTest, APostCarriesOnlyTheContentTypeItWasGiven) {
    ScriptedHttpPeer peer([](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) c.answer(200, "ok");
    });
    // An empty type means no Content-Type header at all, which nullopt stands for. It needs a case
    // because libcurl by itself labels a POST as application/x-www-form-urlencoded.
    const std::pair<std::string, std::optional<std::string>> cases[] = {{"", std::nullopt},
                                                                        {"application/json", "application/json"},
                                                                        {"text/plain; charset=utf-8",
                                                                         "text/plain; charset=utf-8"}};
    for (const auto& [type, expected] : cases) {
        auto req = WebRequest::post(peer.url("/p"), "{\"a\":1}", type);
        req->send();
        finish(req);
        ASSERT_EQ(req->result(), WebResult::Success) << req->error();
        // back() is the request just made, since each one finishes before the next is sent.
        EXPECT_EQ(peer.requests().back().header("Content-Type"), expected) << type;
        EXPECT_EQ(peer.requests().back().body, "{\"a\":1}");
    }
}

// The digest of the body, taken as it arrives in pieces, is md5sum's digest
// of the same bytes; after a redirect, of the final body only; none on failure.
TEST_F(TransferLimitsTest, TheBodyDigestIsTheDigestOfTheBytesReceived) {
    std::string body(300000, ' ');
    unsigned x = 11;
    // A fixed seed gives the same bytes on each run, and unsigned overflow wraps by definition. A
    // byte can take any value, including 0 and line ends, so the body must be handled as binary
    // data.
    for (char& c : body) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            if (r->path == "/moved") {
                // The redirect carries a body of its own. If it were fed into the digest, the
                // result for /moved would differ from the one for /data.
                c.answer(302, "a redirect's own body", "Location: /data\r\n");
                continue;
            }
            if (r->path == "/cut") {
                // 400000 bytes are announced and 300000 sent before the connection closes, so the
                // transfer breaks off after the digest has already taken in data.
                c.send("HTTP/1.1 200 OK\r\nContent-Length: 400000\r\n\r\n" + body);
                return;
            }
            c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
            // The body goes out as 43 chunks, 42 of 7001 bytes and a last one of 5958, so the
            // digest has to be built up across pieces.
            for (std::size_t at = 0; at < body.size(); at += 7001) c.send(chunk(body.substr(at, 7001)));
            c.send("0\r\n\r\n");
        }
    });
    const std::string file = m_dir.file("body.bin");
    { std::ofstream(file, std::ios::binary) << body; }
    // md5sum prints 32 hex digits and then the file name, so the digits are cut off the front. The
    // stream above lives in its own block, which closes and flushes the file before the command
    // reads it.
    const std::string expected = vesk::testing::commandOutput("md5sum '" + file + "'").substr(0, 32);
    // If the command failed or is not installed, its output would be too short, and the test stops
    // here instead of comparing digests with nonsense.
    ASSERT_EQ(expected.size(), 32u);
    for (const std::string path : {"/data", "/moved"}) {
        auto req = WebRequest::get(peer.url(path));
        req->setDigestBody(true);
        req->send();
        finish(req);
        ASSERT_EQ(req->result(), WebResult::Success) << req->error();
        EXPECT_EQ(req->bodyMd5(), expected) << path;
    }
    auto plain = WebRequest::get(peer.url("/data"));
    plain->send();
    finish(plain);
    EXPECT_EQ(plain->bodyMd5(), "") << "only when asked for";
    auto cut = WebRequest::get(peer.url("/cut"));
    cut->setDigestBody(true);
    cut->send();
    finish(cut);
    EXPECT_EQ(cut->result(), WebResult::ConnectionError);
    EXPECT_EQ(cut->bodyMd5(), "");
    // A bare path without a scheme is read from disk, and the digest has to work on that route as
    // well.
    auto local = WebRequest::get(file);
    local->setDigestBody(true);
    local->send();
    finish(local);
    EXPECT_EQ(local->bodyMd5(), expected) << "a file read from disk too";
}

TEST_F(TransferLimitsTest, ErrorTextsSayWhatTheTransportSaw) {
    ScriptedHttpPeer peer([](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            // The two answers differ in whether a body comes along: the 500 has none and its error
            // text says so, while the 503 brings "busy" and its text names just the status.
            if (r->path == "/500") c.answer(500, "");
            else c.answer(503, "busy");
        }
    });
    auto empty500 = WebRequest::get(peer.url("/500"));
    empty500->send();
    finish(empty500);
    EXPECT_EQ(empty500->error(), "HTTP 500 Internal Server Error with an empty body");
    auto busy = WebRequest::get(peer.url("/503"));
    busy->send();
    finish(busy);
    EXPECT_EQ(busy->error(), "HTTP 503 Service Unavailable");

    int port;
    {
        // The peer lives for this block alone and leaves behind a port on which nobody listens.
        ScriptedHttpPeer gone([](ScriptedHttpPeer::Connection&) {});
        port = gone.port();
    }
    auto refused = WebRequest::get("http://127.0.0.1:" + std::to_string(port) + "/");
    refused->send();
    finish(refused);
    EXPECT_EQ(refused->result(), WebResult::ConnectionError);
    EXPECT_EQ(refused->error(), "Couldn't connect to server") << "libcurl's words for the code";
}

TEST_F(TransferLimitsTest, PathSegmentsAreEscaped) {
    // A slash stays, as it separates segments, and so do letters, digits and "-._~"; other bytes
    // become a percent sign and two hex digits. Bytes outside ASCII are escaped one by one, so the
    // six-byte name yields six escapes. A percent sign is escaped too, so a path must not pass
    // through twice.
    const std::pair<std::string, std::string> cases[] = {{"plain/name.bundle", "plain/name.bundle"},
                                                         {"with space.bundle", "with%20space.bundle"},
                                                         {"what?.bundle", "what%3F.bundle"},
                                                         {"hash#tag/x", "hash%23tag/x"},
                                                         {"a//b/", "a//b/"},
                                                         {"100%", "100%25"},
                                                         {"\xe4\xb8\xad\xe6\x96\x87", "%E4%B8%AD%E6%96%87"},
                                                         {"", ""},
                                                         {"-._~", "-._~"}};
    for (const auto& [in, out] : cases) EXPECT_EQ(WebRequest::escapePath(in), out) << in;

    ScriptedHttpPeer peer([](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) c.answer(200, r->path);
    });
    // The peer answers with the path it received. Unescaped, the question mark would begin a query
    // and the part after the hash would not be sent at all.
    auto req = WebRequest::get(peer.url("/b/" + WebRequest::escapePath("a b?c#d")));
    req->send();
    finish(req);
    EXPECT_EQ(req->result(), WebResult::Success) << req->error();
    EXPECT_EQ(req->text(), "/b/a%20b%3Fc%23d");
}

// Abort, time-outs, answers and shutdown in any mix: every request
// completes once, and nothing stays counted in flight.
TEST_F(TransferLimitsTest, EveryRequestCompletesExactlyOnce) {
    PeerGate held;
    ScriptedHttpPeer peer([&](ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            if (r->path.rfind("/held", 0) == 0) held.wait();
            c.answer(200, r->path);
        }
    });
    // Three periods overlap in the loop: every third request is held by the peer, every fifth has
    // a 1 s limit and every fourth, from 1 on, is aborted. Sixty is a multiple of 3, 4 and 5, so
    // each combination occurs.
    constexpr int kCount = 60;
    std::vector<WebRequest::Ptr> reqs;
    std::vector<int> completions(kCount, 0);
    for (int i = 0; i < kCount; ++i) {
        auto r = WebRequest::get(peer.url((i % 3 == 0 ? "/held/" : "/quick/") + std::to_string(i)));
        if (i % 5 == 0) r->setTimeout(1.0);
        // The handler is attached before a possible abort(), so an abort has a completion to
        // count.
        r->send().onCompleted([&completions, i](const engine::async::Task<void>&) { ++completions[i]; });
        reqs.push_back(r);
        if (i % 4 == 1) r->abort(); // sometimes before, sometimes after it got an answer
        tick(0);
    }
    // The quick requests must be done while the clock stands still. Those with a limit, such as
    // number 10, then have their answer before the step of 1 s below could time them out.
    ASSERT_TRUE(until([&] {
        for (int i = 0; i < kCount; ++i)
            if (i % 3 != 0 && !reqs[i]->isDone()) return false;
        return true;
    }));
    tick(1.0); // time-outs of the held ones
    tick(0);
    // The peer still holds its answers at this point. With the gate opened first, the remaining
    // held requests could succeed instead of being ended by the shutdown.
    WebRequest::shutdown(); // and the held ones left
    held.open();
    for (int i = 0; i < kCount; ++i) {
        EXPECT_TRUE(reqs[i]->isDone()) << i;
        EXPECT_EQ(completions[i], 1) << i;
        // The order of the branches matters, as one request can fit several. Number 45 is held and
        // has a limit but was aborted first; number 30 is held and times out; number 3 is held
        // without a limit and is left for the shutdown.
        if (i % 4 == 1) EXPECT_EQ(reqs[i]->error(), "Request aborted") << i;
        else if (i % 3 != 0) EXPECT_EQ(reqs[i]->text(), "/quick/" + std::to_string(i)) << i;
        else if (i % 5 == 0) EXPECT_EQ(reqs[i]->error(), "Request timeout") << i;
        else EXPECT_EQ(reqs[i]->error(), "Request aborted: the transfer layer shut down") << i;
    }
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // The released peers may now send answers to requests that have already ended. Ten frames give
    // such an answer the chance to complete a request a second time.
    for (int k = 0; k < 10; ++k) tick(0);
    for (int i = 0; i < kCount; ++i) EXPECT_EQ(completions[i], 1) << i << " after late answers";

    // The transfer layer starts again with the next request.
    auto again = WebRequest::get(peer.url("/quick/again"));
    again->send();
    finish(again);
    EXPECT_EQ(again->text(), "/quick/again");
}

} // namespace

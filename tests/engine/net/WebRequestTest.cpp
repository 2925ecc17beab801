// WebRequest against real peers on loopback: a cpp-httplib server and a raw
// socket server, plus files on disk.
#include "support/engine/LoopbackServers.h"

#include "support/engine/EngineFixture.h"

#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using namespace engine::net;
using vesk::testing::Gate;
using vesk::testing::HttpServer;
using vesk::testing::RawServer;

namespace {

// Drives WebRequest one engine frame at a time against loopback servers and files on disk, then
// checks its result, status, error text, body and headers. run() sends a request and passes it to
// finish(), which ticks until the request reports done; tests that must act on a request in flight
// call send() and tick for themselves. Those ticks pass a zero step, so engine time stands still
// and a timeout can only come from a test that moves the clock. Server handlers run on other
// threads and write into locals of the test, which must therefore outlive the requests.
class WebRequestTest : public vesk::testing::EngineTest {
protected:
    // Frames on a still clock until the request is done (the socket needs real time).
    void finish(const WebRequest::Ptr& req, long maxFrames = 5000000) {
        // The frame bound turns a request that never ends into a failed assertion instead of a
        // hung test run.
        for (long i = 0; i < maxFrames && !req->isDone(); ++i) {
            tick(0);
            // The first 101 frames spin without a pause, which is enough for quick requests; after
            // that each frame offers the processor to the threads that move the data.
            if (i > 100) std::this_thread::yield();
        }
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(req->isDone()) << req->url();
    }
    WebRequest::Ptr run(WebRequest::Ptr req) {
        auto task = req->send();
        finish(req);
        // The task succeeds even when the request fails: a 404 or a refused connection still
        // completes it, and the outcome is read from result().
        EXPECT_TRUE(task.isSucceeded());
        return req;
    }
};

TEST_F(WebRequestTest, GetDeliversBodyStatusHeadersAndProgress) {
    HttpServer s;
    std::string body(100000, 'x');
    // The repeating alphabet makes lost or shifted chunks visible: index 25 holds 'z' and index 26
    // 'a' again, so a piece moved by anything but a multiple of 26 compares unequal.
    for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
    s.server.Get("/data", [&](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "yes");
        res.set_content(body, "application/octet-stream");
    });
    s.start();
    auto req = run(WebRequest::get(s.url("/data")));
    EXPECT_EQ(req->result(), WebResult::Success);
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->data(), body);
    EXPECT_EQ(req->downloadedBytes(), body.size());
    EXPECT_FLOAT_EQ(req->downloadProgress(), 1.0f);
    // The header was sent as X-Test, so this also pins that the lookup ignores case.
    EXPECT_EQ(req->responseHeader("x-test"), "yes");
    EXPECT_FALSE(req->responseHeader("X-None").has_value());
    EXPECT_EQ(WebRequest::activeCount(), 0u);
    // A request object is good for one send, even after it has finished.
    EXPECT_THROW(req->send(), std::logic_error);
}

// The answer's headers are the final response's (an interim 100 Continue
// and its headers start over), in the order received, each value without
// its leading blanks.
TEST_F(WebRequestTest, ResponseHeadersAreTheFinalAnswersInOrder) {
    // The blanks differ on purpose: two spaces before 1, a tab before 2:3 and nothing after Empty.
    // The value 2:3 also shows that a line is split at its first colon only.
    RawServer raw("HTTP/1.1 100 Continue\r\nX-Interim: yes\r\n\r\n"
                  "HTTP/1.1 200 OK\r\nZed:  1\r\nAlpha:\t2:3\r\nEmpty:\r\nContent-Length: 2\r\n"
                  "Connection: close\r\n\r\nok");
    auto req = run(WebRequest::get(raw.url("/h")));
    ASSERT_EQ(req->result(), WebResult::Success) << req->error();
    const WebRequest::Headers expected = {
        {"Zed", "1"}, {"Alpha", "2:3"}, {"Empty", ""}, {"Content-Length", "2"}, {"Connection", "close"}};
    EXPECT_EQ(req->responseHeaders(), expected);
    EXPECT_EQ(req->responseHeader("alpha"), "2:3");
    EXPECT_FALSE(req->responseHeader("X-Interim").has_value());
    EXPECT_EQ(req->responseHeaders(), expected) << "the same on a second reading";
}

TEST_F(WebRequestTest, HeadersAreSentInTheOrderGiven) {
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
    auto req = WebRequest::get(raw.url("/h"));
    req->setRequestHeader("Zeta", "1");
    req->setRequestHeader("Alpha", "2");
    req->setRequestHeader("Mid", "3");
    req->setRequestHeader("alpha", "4"); // replaces in place
    req->setRequestHeader("Empty", "");  // sent with an empty value, not left out
    run(req);
    ASSERT_EQ(req->result(), WebResult::Success);
    auto got = raw.requests();
    ASSERT_EQ(got.size(), 1u);
    const std::string& text = got[0];
    // The second "alpha" changes the value but keeps the first spelling and place, so the line to
    // look for is "Alpha: 4" between Zeta and Mid.
    auto z = text.find("Zeta: 1\r\n"), a = text.find("Alpha: 4\r\n"), m = text.find("Mid: 3\r\n");
    ASSERT_NE(z, std::string::npos) << text;
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(m, std::string::npos) << text;
    EXPECT_LT(z, a);
    EXPECT_LT(a, m);
    // Only the name and colon are searched for, which leaves open whether a blank follows the
    // colon of an empty value.
    const auto e = text.find("\r\nEmpty:");
    ASSERT_NE(e, std::string::npos) << text;
    EXPECT_LT(m, e);
    EXPECT_EQ(text.find("Alpha: 2"), std::string::npos);
    // A line break inside a name would end the header line early and start another, so it is
    // refused when set rather than when sent.
    EXPECT_THROW(req->setRequestHeader("Bad\r\nX", "1"), std::invalid_argument);
}

TEST_F(WebRequestTest, PostSendsItsBodyWithUploadProgress) {
    HttpServer s;
    std::string seenType, seenBody;
    s.server.Post("/p", [&](const httplib::Request& r, httplib::Response& res) {
        seenType = r.get_header_value("Content-Type");
        seenBody = r.body;
        res.set_content(std::to_string(r.body.size()), "text/plain");
    });
    s.start();
    std::string body(300000, '\1');
    auto req = run(WebRequest::post(s.url("/p"), body, "application/x-protobuf"));
    EXPECT_EQ(req->result(), WebResult::Success);
    // The handler answers with the number of bytes it received, so this checks the upload from the
    // server's side.
    EXPECT_EQ(req->text(), "300000");
    EXPECT_EQ(seenBody, body);
    EXPECT_EQ(seenType, "application/x-protobuf");
    EXPECT_EQ(req->uploadedBytes(), body.size());
    EXPECT_FLOAT_EQ(req->uploadProgress(), 1.0f);
}

TEST_F(WebRequestTest, HttpErrorsAreProtocolErrorsWithTheStatus) {
    HttpServer s;
    s.server.Get("/status/(\\d+)", [](const httplib::Request& r, httplib::Response& res) {
        res.status = std::stoi(r.matches[1]);
        // A 204 response has no body by the HTTP rules, so the handler sets none for it.
        if (res.status != 204) res.set_content("no", "text/plain");
    });
    s.start();
    const std::pair<int, WebResult> cases[] = {{200, WebResult::Success},       {204, WebResult::Success},
                                               {400, WebResult::ProtocolError}, {404, WebResult::ProtocolError},
                                               {500, WebResult::ProtocolError}, {503, WebResult::ProtocolError}};
    for (auto [status, result] : cases) {
        auto req = run(WebRequest::get(s.url("/status/" + std::to_string(status))));
        EXPECT_EQ(req->result(), result) << status;
        EXPECT_EQ(req->responseCode(), status);
        // The error text has to name the status, for example contain "503", while a success leaves
        // it empty.
        if (result == WebResult::ProtocolError)
            EXPECT_NE(req->error().find(std::to_string(status)), std::string::npos) << req->error();
        else EXPECT_EQ(req->error(), "");
    }
}

TEST_F(WebRequestTest, NoServerAndACutBodyAreConnectionErrors) {
    int port;
    {
        // The server lives only inside this block. It is there to obtain a port number that nobody
        // listens on once the server has been destroyed.
        HttpServer s;
        s.start();
        port = s.port();
    }
    auto req = run(WebRequest::get("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(req->result(), WebResult::ConnectionError);
    EXPECT_FALSE(req->error().empty());

    // The header promises 100 bytes and the peer closes after 10. The 200 status has already
    // arrived by then, yet the cut body must still make the result a connection error.
    RawServer cut("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b");
    auto c = run(WebRequest::get(cut.url("/cut")));
    EXPECT_EQ(c->result(), WebResult::ConnectionError) << c->error();
}

TEST_F(WebRequestTest, AbortAndTimeoutEndARunningRequest) {
    HttpServer s;
    Gate gate;
    s.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        // The handler blocks here until the test opens the gate, so neither request can finish by
        // itself before it is aborted or times out.
        gate.wait();
        res.set_content("late", "text/plain");
    });
    s.start();
    auto a = WebRequest::get(s.url("/slow"));
    auto task = a->send();
    for (int i = 0; i < 5; ++i) tick(0);
    EXPECT_FALSE(a->isDone());
    a->abort();
    // Checked without another tick: abort() ends the request and its task before it returns.
    EXPECT_TRUE(a->isDone());
    EXPECT_TRUE(task.isDone());
    EXPECT_EQ(a->result(), WebResult::ConnectionError);
    EXPECT_EQ(a->error(), "Request aborted");

    auto t = WebRequest::get(s.url("/slow"));
    t->setTimeout(2.0);
    auto tt = t->send();
    int frames = 0;
    while (!t->isDone() && frames < 100) {
        // Four steps of 0.5 add up to the 2.0 second timeout, hence the lower bound of 4 frames
        // below; the upper bound of 5 allows for the timeout being noticed one frame later.
        tick(0.5); // engine real time runs on the manual clock
        ++frames;
    }
    EXPECT_TRUE(tt.isDone());
    EXPECT_EQ(t->result(), WebResult::ConnectionError);
    EXPECT_EQ(t->error(), "Request timeout");
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    // Both handlers may still be waiting on the gate although their requests are over. They have
    // to be released before the server is torn down at the end of the test.
    gate.open();
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

TEST_F(WebRequestTest, FileUrlsAndPlainPathsReadFromDisk) {
    std::string path = m_dir.file("a folder/data.bin");
    std::filesystem::create_directories(m_dir.file("a folder"));
    // The explicit length of 6 is needed because the content starts with a zero byte, where a
    // plain C string would end at once.
    std::ofstream(path, std::ios::binary) << std::string("\0file\xff", 6);
    // The blank in the folder name is written as %20 here, so the URL only leads to the file if it
    // is percent-decoded.
    std::string url = "file://" + m_dir.str() + "/a%20folder/data.bin";
    EXPECT_EQ(WebRequest::fileUrlToPath(url), path);
    for (const std::string& where : {url, path}) {
        auto req = run(WebRequest::get(where));
        EXPECT_EQ(req->result(), WebResult::Success) << where;
        EXPECT_EQ(req->data(), std::string("\0file\xff", 6));
        EXPECT_FLOAT_EQ(req->downloadProgress(), 1.0f);
    }
    auto missing = run(WebRequest::get("file://" + m_dir.file("none")));
    EXPECT_EQ(missing->result(), WebResult::ConnectionError);
    // The message has to mention the path, of which "none" is the last part.
    EXPECT_NE(missing->error().find("none"), std::string::npos);
    // Files can only be read: a POST to a path that exists still ends as a connection error.
    auto post = run(WebRequest::post(path, "x"));
    EXPECT_EQ(post->result(), WebResult::ConnectionError);
}

TEST_F(WebRequestTest, ManyRequestsInFlightAllFinish) {
    HttpServer s;
    s.server.Get("/n/(\\d+)", [](const httplib::Request& r, httplib::Response& res) {
        res.set_content(r.matches[1], "text/plain");
    });
    s.start();
    std::vector<WebRequest::Ptr> reqs;
    // All 40 are sent before the first is waited for. Ticking for one request moves the others
    // along too, so later calls of finish() may return at once.
    for (int i = 0; i < 40; ++i) {
        reqs.push_back(WebRequest::get(s.url("/n/" + std::to_string(i))));
        reqs.back()->send();
    }
    for (auto& r : reqs) finish(r);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(reqs[i]->result(), WebResult::Success);
        EXPECT_EQ(reqs[i]->text(), std::to_string(i));
    }
    EXPECT_EQ(WebRequest::activeCount(), 0u);
}

// The transfer thread keeps the libcurl handles of ended transfers and
// gives them to later requests: nothing of one request (its method, body,
// headers, body bound) may reach the next one on the same handle.
TEST_F(WebRequestTest, ARequestOnAReusedHandleCarriesNothingOfTheOneBefore) {
    HttpServer s;
    struct Seen {
        std::string method, path, header, body;
    };
    std::mutex mutex;
    std::vector<Seen> seen;
    auto note = [&](const httplib::Request& r, httplib::Response& res) {
        // The lock is needed because the handlers run on the server's threads while the vector
        // belongs to the test.
        std::lock_guard lock(mutex);
        seen.push_back({r.method, r.path, r.get_header_value("X-Once"), r.body});
        // The sizes fit the bound set below: 8 bytes pass a limit of 16, while 5000 would break it
        // if the limit stayed on the handle.
        res.set_content(std::string(r.path == "/small" ? 8 : 5000, 'b'), "text/plain");
    };
    s.server.Post("/small", note);
    s.server.Get("/large", note);
    s.server.Delete("/large", note);
    s.start();

    auto post = WebRequest::post(s.url("/small"), "payload", "text/plain");
    post->setRequestHeader("X-Once", "yes");
    post->setMaxBodyBytes(16);
    run(post);
    ASSERT_EQ(post->result(), WebResult::Success) << post->error();
    // Each request is run to its end before the next is created, so that the handle is free to be
    // handed on.
    auto get = run(WebRequest::get(s.url("/large")));
    EXPECT_EQ(get->result(), WebResult::Success) << get->error();
    EXPECT_EQ(get->data().size(), 5000u);
    // The method name set here must not outlive this request either, which is why one more GET
    // follows it.
    auto del = run(std::make_shared<WebRequest>("DELETE", s.url("/large")));
    EXPECT_EQ(del->result(), WebResult::Success) << del->error();
    auto again = run(WebRequest::get(s.url("/large")));
    EXPECT_EQ(again->result(), WebResult::Success) << again->error();

    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].header, "yes");
    EXPECT_EQ(seen[0].body, "payload");
    for (std::size_t i = 1; i < seen.size(); ++i) {
        // Entry 2 is the DELETE; entries 1 and 3 are the GETs before and after it.
        EXPECT_EQ(seen[i].method, i == 2 ? "DELETE" : "GET") << i;
        EXPECT_EQ(seen[i].header, "") << i;
        EXPECT_EQ(seen[i].body, "") << i;
    }
}

} // namespace

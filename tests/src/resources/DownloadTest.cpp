// Missing bundles fetched from a bundle server on loopback: success, 404s,
// cut bodies, a slow server, damaged copies, refused names, and the error
// every failed load delivers.
// Before httplib.h: <resolv.h> defines a macro _res, a parameter name of CachedResource.h.
#include "ResourceTestUtil.h"

#include "support/engine/LoopbackServers.h"
#include "support/engine/ScriptedHttpPeer.h"

#include "update/UpdateManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/WebRequest.h"

#include <atomic>

using namespace res_test;
using engine::LogLevel;
using vesk::testing::Gate;
using vesk::testing::HttpServer;

namespace {

// The name serves as the path under the server folder, the tail of the request address and the
// path of the saved copy, which is why the tests can compare all three.
const std::string kName = "sources/product/ui/far.asset";

// Runs a real HTTP server beside the bundle manager. A test picks the server's reply through
// behaviour, drives the load with frames, and then checks the run, the request count, the mask
// events and the files on disk.
class DownloadTest : public ResourceTest {
protected:
    DownloadTest() {
        source("far/far.txt", "far away");
        server = std::make_unique<HttpServer>();
        server->server.Get("/bundles/(.*)", [this](const httplib::Request& r, httplib::Response& res) {
            // Counted before any waiting or answering, so a test can wait for hits > 0 to know
            // that the request has arrived while the reply is still held back.
            ++hits;
            std::string mode = behaviour;
            if (mode == "slow") gate.wait();
            // The counter has already gone up, so "flaky" refuses requests 1 and 2 and serves
            // request 3.
            if (mode == "404" || (mode == "flaky" && hits < 3)) {
                res.status = 404;
                return;
            }
            if (mode == "cut") {
                // The header promises 1000 bytes but 5 are sent; returning false then ends the
                // transfer, which the client sees as a body cut short.
                res.set_content_provider(1000, "application/octet-stream",
                                         [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             sink.write("short", 5);
                                             return false; // the connection drops
                                         });
                return;
            }
            if (mode == "empty") {
                res.set_content("", "application/octet-stream");
                return;
            }
            // The capture is what follows "/bundles/", so a request maps straight to the packed
            // file of that name.
            std::string body = readText(m_dir.file("server/" + std::string(r.matches[1])));
            if (mode == "garbage") body = "this is no bundle at all";
            res.set_content(body, "application/octet-stream");
        });
        // Has a gate of its own, so opening the gate of the "slow" replies does not release these
        // requests.
        server->server.Get("/hang/(.*)", [this](const httplib::Request&, httplib::Response&) {
            ++hits;
            hang.wait();
        });
        server->start();
    }
    ~DownloadTest() override {
        // Both gates open before the server stops, since a handler still waiting on one could not
        // finish. The stop itself must come before the members go, as the handlers use them
        // through this.
        gate.open();
        hang.open();
        server->stop();
    }
    // Packs the far bundle for the server and a manifest into streaming.
    void serve(const std::string& args = "--mode none") {
        // The far bundle goes to the server's folder alone, so a load does not find it locally and
        // has to download it. The near bundle takes the default place, which gives the manager
        // local data to start from.
        pack("bundle " + kName + "\nfile far/far.txt\n", args, m_dir.file("server"));
        pack("bundle sources/product/near.asset\nfile far/far.txt as near\n", args);
        UpdateManager::SetBundleDownloadUrl(server->url("/bundles"));
    }

    std::unique_ptr<HttpServer> server;
    Gate gate, hang;
    // Atomic because the handlers count on the server's threads while the test reads on its own.
    std::atomic<int> hits{0};
    std::string behaviour = "ok";
};

TEST_F(DownloadTest, AMissingBundleIsDownloadedSavedAndLoadedFromTheCopy) {
    serve();
    EXPECT_EQ(mgr->DownBundlePath(), server->url("/bundles") + "/");
    auto run = load("g", std::vector<std::string>{kName});
    ASSERT_TRUE(run->completed) << run->error;
    EXPECT_EQ(run->bundles[0]->loadAsset<engine::TextAsset>("far")->text(), "far away");
    EXPECT_EQ(hits, 1);
    EXPECT_EQ(eventLog, (std::vector<std::string>{"ADD_RESOURCE_DOWNLOAD_MASK", "REMOVE_RESOURCE_DOWNLOAD_MASK"}));
    std::string saved = ResourceSettings::GetBundlePath(kName);
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(mgr->GetBundlePath(kName), saved) << "the downloaded copy wins from now on";

    // Dropping the manager's state forces the second load to open the bundle again, so an
    // unchanged request count shows that it came from disk.
    mgr->DeInit();
    frame(0);
    auto again = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(again->completed);
    EXPECT_EQ(hits, 1) << "read from the saved copy";
    for (auto& e : std::filesystem::recursive_directory_iterator(ResourceSettings::ResRoot()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(DownloadTest, ObfuscatedDownloadsKeepTheirStreamOpenUntilUnload) {
    serve("--mode obfuscate --key s3cr3t");
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(false, "", true, true, ""));
    ASSERT_TRUE(loadManifest()); // the release pass runs once the manifest is in
    auto run = load("g", std::vector<std::string>{kName});
    ASSERT_TRUE(run->completed) << run->error;
    auto* cached = mgr->FindCachedBundle(kName);
    ASSERT_TRUE(cached);
    auto stream = std::dynamic_pointer_cast<ObfuscatedAssetBundleFile>(cached->m_bundleStream);
    ASSERT_TRUE(stream);
    EXPECT_FALSE(stream->IsClosed());
    EXPECT_EQ(run->bundles[0]->loadAsset<engine::TextAsset>("far")->text(), "far away");
    // Unloading the group gives up its hold on the bundle; the second call then frees bundles that
    // nobody holds, and the stream closes with them.
    mgr->UnloadBundles("g");
    mgr->UnloadZeroRefBundles();
    frame(0);
    EXPECT_TRUE(stream->IsClosed());
}

TEST_F(DownloadTest, EncodedDownloadsSkipTheirHeader) {
    serve("--mode encode --suffix x");
    // The suffix "x" has to match the one the bundle was packed with in serve().
    AssetBundleManager::SetObfuscateOption(
        ObfuscatedAssetBundleFile::ConvertObfuscateOption(true, "x", true, false, ""));
    auto run = load("g", std::vector<std::string>{kName});
    ASSERT_TRUE(run->completed) << run->error;
    EXPECT_EQ(run->bundles[0]->loadAsset<engine::TextAsset>("far")->text(), "far away");
}

// A permanent 404, a body cut short and an empty body are retried a bounded
// number of times, then the run gets the error and the mask goes away.
TEST_F(DownloadTest, FailingDownloadsGiveUpAfterBoundedRetries) {
    serve();
    AssetBundleManager::DownloadAttempts = 3;
    for (const char* mode : {"404", "cut", "empty"}) {
        SCOPED_TRACE(mode);
        behaviour = mode;
        hits = 0;
        eventLog.clear();
        engine::Random::setGenerator([] { return 0.0f; }); // the shortest wait: 5 frames
        auto run = start("g", std::vector<std::string>{kName});
        // Frames from a failed attempt's end to the next attempt's start.
        std::vector<long> gaps;
        long frames = 0, endedAt = -1;
        // The number of active requests is sampled once per frame. A drop from 1 to 0 marks the
        // end of an attempt and a rise from 0 to 1 the start of the next; the endedAt >= 0 test
        // keeps the first start from counting as a gap.
        std::size_t active = engine::net::WebRequest::activeCount();
        while (!run->done() && frames < 3000000) {
            // Zero-length frames add no engine time, so the attempts end through the server's
            // replies and not through the inactivity limit.
            frame(0);
            ++frames;
            std::size_t now = engine::net::WebRequest::activeCount();
            if (active == 1 && now == 0) endedAt = frames;
            if (active == 0 && now == 1 && endedAt >= 0) gaps.push_back(frames - endedAt);
            active = now;
            // After 200 frames the loop gives way to other threads, so the server gets time to
            // answer.
            if (frames > 200) std::this_thread::yield();
        }
        // Restored before the assertion below, which leaves the test on failure and would
        // otherwise leave the fixed generator in place.
        engine::Random::setGenerator(nullptr);
        ASSERT_TRUE(run->failed);
        EXPECT_EQ(run->error, "Can't load and download assetBundle:" + kName);
        EXPECT_EQ(hits, 3);
        // Three attempts have two waits between them: 5 frames with the generator at 0, then twice
        // that.
        EXPECT_EQ(gaps, (std::vector<long>{5, 10})) << "waits 5 to 9 frames, doubled after each failure";
        EXPECT_FALSE(mgr->IsLoading(kName));
        // One pair of events covers all three attempts; the mask does not flicker between retries.
        EXPECT_EQ(eventLog, (std::vector<std::string>{"ADD_RESOURCE_DOWNLOAD_MASK", "REMOVE_RESOURCE_DOWNLOAD_MASK"}));
        EXPECT_FALSE(std::filesystem::exists(ResourceSettings::GetBundlePath(kName)));
    }
    // Three attempts are still allowed, so the third request, the first one served, is also the
    // last possible.
    behaviour = "flaky"; // two 404s, then the bundle
    hits = 0;
    auto run = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(run->completed) << run->error;
    EXPECT_EQ(hits, 3);
}

TEST_F(DownloadTest, ASlowServerHoldsTheMaskUntilItAnswersOrTimesOut) {
    serve();
    behaviour = "slow";
    auto run = start("g", std::vector<std::string>{kName});
    // From here the request sits in the handler, so the 50 frames below (0.5 s of engine time)
    // pass with no reply.
    ASSERT_TRUE(pump([&] { return hits > 0; }));
    for (int i = 0; i < 50; ++i) frame(0.01);
    EXPECT_FALSE(run->done());
    EXPECT_TRUE(mgr->IsLoading(kName));
    EXPECT_EQ(eventLog, std::vector<std::string>{"ADD_RESOURCE_DOWNLOAD_MASK"});
    gate.open();
    ASSERT_TRUE(pump([&] { return run->done(); }));
    EXPECT_TRUE(run->completed) << run->error;
    EXPECT_EQ(eventLog.size(), 2u);

    // A server that never answers in time: each attempt times out on engine time.
    mgr->DeInit();
    frame(0);
    // With the saved copy still there, the next load would read it and never reach the hanging
    // address.
    std::filesystem::remove_all(ResourceSettings::ResRoot());
    AssetBundleManager::DownloadAttempts = 2;
    AssetBundleManager::DownloadInactivitySeconds = 5;
    mgr->SetDownBundlePath(server->url("/hang"));
    hits = 0;
    auto stuck = start("g", std::vector<std::string>{kName});
    ASSERT_TRUE(pump([&] { return hits > 0; })) << "the first attempt reached the server";
    int frames = 0;
    // At 0.1 s a frame, 5 s of silence take 50 frames, so two attempts need at least 100. The cap
    // of 400 frames leaves room for the wait between them.
    for (; frames < 400 && !stuck->done(); ++frames) frame(0.1);
    // Opened before the assertion so that the held handlers can finish even when the test stops
    // there.
    hang.open();
    ASSERT_TRUE(stuck->done());
    EXPECT_GE(frames, 100) << "two attempts of 5 s each";
    EXPECT_EQ(stuck->error, "Can't load and download assetBundle:" + kName);
}

TEST_F(DownloadTest, ACopyThatDoesNotLoadIsDeletedAndFetchedAgainNextTime) {
    serve();
    std::string saved = ResourceSettings::GetBundlePath(kName);
    // The damaged file lies exactly where a download would be saved. The first load therefore
    // fails although the server answers well, and deleting the file is what lets the second load
    // succeed.
    writeText(saved, "an old damaged copy");
    auto run = load("g", std::vector<std::string>{kName});
    EXPECT_EQ(run->error, "Can't load and download assetBundle:" + kName);
    EXPECT_EQ(hits, 1) << "the fetch succeeded but the old copy was kept and loaded";
    EXPECT_FALSE(std::filesystem::exists(saved)) << "the damaged copy is gone";
    auto again = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(again->completed) << again->error;
    EXPECT_EQ(hits, 2);

    // This reply is complete and has status 200, so the fault shows only when the saved file is
    // opened as a bundle; that file must not stay behind either.
    behaviour = "garbage";
    mgr->DeInit();
    frame(0);
    std::filesystem::remove(saved);
    auto bad = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(bad->failed);
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(DownloadTest, NamesThatLeaveTheBundleFoldersAreRefused) {
    serve();
    // Covers a leading parent step, parent steps further inside, an absolute path and backslashes.
    // "a/../b.asset" is refused too, although it would resolve to a place inside the folder.
    for (const std::string name :
         {"../outside.asset", "sources/../../x.asset", "/etc/passwd", "sources\\product\\x.asset", "a/../b.asset"}) {
        auto run = load("g", std::vector<std::string>{name});
        EXPECT_EQ(run->error, "Can't load and download assetBundle:" + name);
        EXPECT_FALSE(mgr->IsLoading(name));
    }
    EXPECT_EQ(hits, 0) << "no request was made";
    // The refusal comes before the download starts, so the mask is never shown.
    EXPECT_TRUE(eventLog.empty());
    EXPECT_GE(m_log->count(LogLevel::Error, "Refused bundle name"), 5);
}

// A name that once failed never keeps a later load waiting.
TEST_F(DownloadTest, AFailedLoadAlwaysLeavesTheLoadingSet) {
    serve();
    behaviour = "404";
    AssetBundleManager::DownloadAttempts = 1;
    auto first = start("a", std::vector<std::string>{kName});
    // Asks for the same bundle while the first load still has it in the loading set, so this run
    // begins by waiting for the other.
    auto second = start("b", std::vector<std::string>{kName});
    ASSERT_TRUE(pump([&] { return first->done() && second->done(); }));
    EXPECT_TRUE(first->failed);
    EXPECT_TRUE(second->failed) << "the waiting load tried again and failed too";
    EXPECT_FALSE(mgr->IsLoading(kName));
    behaviour = "ok";
    auto third = load("c", std::vector<std::string>{kName});
    EXPECT_TRUE(third->completed);
}

TEST_F(DownloadTest, TheBaseAddressGetsItsSlash) {
    mgr->SetDownBundlePath("http://h/b");
    EXPECT_EQ(mgr->DownBundlePath(), "http://h/b/");
    mgr->SetDownBundlePath("http://h/c/");
    EXPECT_EQ(mgr->DownBundlePath(), "http://h/c/");
    // UpdateManager passes its address on to the manager, where an empty one leaves the previous
    // base in place.
    UpdateManager::SetBundleDownloadUrl("");
    EXPECT_EQ(mgr->DownBundlePath(), "http://h/c/") << "an empty address changes nothing";
    UpdateManager::SetBundleDownloadUrl("http://h/d");
    EXPECT_EQ(mgr->DownBundlePath(), "http://h/d/");
}

} // namespace

// ---- what the link can do to a download ----

namespace {

// A bundle server that answers every request with one reply script.
class BundlePeerTest : public DownloadTest {
protected:
    // The bundle exactly as packed, to send from a script and to compare with the saved copy. Call
    // it after serve(), which writes the file.
    std::string bundleBytes() { return readText(m_dir.file("server/" + kName)); }
};

} // namespace

// A 64 KB bundle over a link of 40 KB/s: eight pieces of 8 KB, 0.2 s of
// engine real time apart (1.6 s in all). The limit is on silence (1 s),
// not on the whole download, so it arrives on the first attempt.
TEST_F(BundlePeerTest, ASlowLinkFinishesUnderTheInactivityLimit) {
    std::string text(64 * 1024, ' ');
    unsigned x = 3;
    // Pseudo-random letters from a fixed start value, so the text is the same in each run and has
    // no simple repetition. The first step gives 3 * 1103515245 + 12345 = 3310558080, whose
    // remainder by 26 is 24, hence 'y'.
    for (char& ch : text) ch = static_cast<char>('a' + (x = x * 1103515245u + 12345u) % 26);
    source("far/far.txt", text);
    serve();
    const std::string bytes = bundleBytes();
    ASSERT_GT(bytes.size(), 64u * 1024);
    constexpr int kPieces = 8;
    // Declared before the peer, so it is destroyed after it and the script never waits on a gate
    // that is gone.
    vesk::testing::PeerGate gates[kPieces];
    vesk::testing::ScriptedHttpPeer peer([&](vesk::testing::ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size()) + "\r\n\r\n");
            // Rounded up so that eight pieces cover every byte. For 65537 bytes a piece is 8193,
            // and the last one holds the remaining 8186, which the std::min below allows for.
            const std::size_t piece = (bytes.size() + kPieces - 1) / kPieces;
            for (int i = 0; i < kPieces; ++i) {
                if (!gates[i].wait()) return;
                const std::size_t at = static_cast<std::size_t>(i) * piece;
                if (!c.send(std::string_view(bytes).substr(at, std::min(piece, bytes.size() - at)))) return;
            }
        }
    });
    mgr->SetDownBundlePath(peer.url("/bundles"));
    AssetBundleManager::DownloadInactivitySeconds = 1;
    auto run = start("g", std::vector<std::string>{kName});
    const std::size_t piece = (bytes.size() + kPieces - 1) / kPieces;
    for (int i = 0; i < kPieces; ++i) {
        gates[i].open();
        // The total expected after piece i, capped at the bundle size because the last piece may
        // be shorter.
        const std::uint64_t want = std::min(bytes.size(), static_cast<std::size_t>(i + 1) * piece);
        // Engine time moves on only after the piece has arrived, so a slow machine cannot turn
        // into silence on the engine's clock. The done() part covers the last piece, after which
        // the request may already have left the count.
        ASSERT_TRUE(pump([&] { return engine::net::WebRequest::bytesInFlight() >= want || run->done(); })) << i;
        // A frame without time lets the manager see the new bytes before the clock advances by 0.2
        // s.
        frame(0);
        frame(0.2);
    }
    ASSERT_TRUE(pump([&] { return run->done(); }));
    EXPECT_TRUE(run->completed) << run->error;
    EXPECT_EQ(peer.requests().size(), 1u) << "one attempt";
    EXPECT_EQ(readText(ResourceSettings::GetBundlePath(kName)), bytes);
}

// Names with a space, "?" or "#": each path segment is escaped, so the
// server is asked for exactly that name and the copy saved under it.
TEST_F(BundlePeerTest, NamesWithSpacesQuestionMarksAndHashesAreFetchedAsThemselves) {
    serve();
    const std::string bytes = bundleBytes();
    vesk::testing::ScriptedHttpPeer peer([&](vesk::testing::ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            // The path is compared in its escaped form. An unescaped "?" would begin a query and
            // "#" a fragment, and the server would then be asked for a shorter name and answer
            // 404.
            const bool known = r->path == "/bundles/sources/product/ui/my%20far.asset" ||
                               r->path == "/bundles/sources/product/ui/what%3F.asset" ||
                               r->path == "/bundles/sources/product/ui/hash%23tag.asset";
            c.answer(known ? 200 : 404, known ? bytes : "");
        }
    });
    mgr->SetDownBundlePath(peer.url("/bundles"));
    // With a single attempt, one wrongly escaped request is enough to fail the load.
    AssetBundleManager::DownloadAttempts = 1;
    for (const std::string name :
         {"sources/product/ui/my far.asset", "sources/product/ui/what?.asset", "sources/product/ui/hash#tag.asset"}) {
        SCOPED_TRACE(name);
        auto run = load("g", std::vector<std::string>{name});
        ASSERT_TRUE(run->completed) << run->error;
        EXPECT_EQ(run->bundles[0]->loadAsset<engine::TextAsset>("far")->text(), "far away");
        EXPECT_EQ(readText(ResourceSettings::GetBundlePath(name)), bytes);
    }
    ASSERT_EQ(peer.requests().size(), 3u);
    // A copy under "what" would mean that the name had been cut at its question mark.
    EXPECT_FALSE(std::filesystem::exists(ResourceSettings::GetBundlePath("sources/product/ui/what")));
}

// A download cut short is never written where a later load reads it; an
// endless answer, or one past the bound, is refused; the next whole answer
// is saved.
TEST_F(BundlePeerTest, ACutOrOversizedDownloadLeavesNoFile) {
    serve();
    const std::string bytes = bundleBytes();
    // Read on the peer's thread and changed by the test between loads: 0 cuts the reply, 2 never
    // ends it, and 1 sends the whole bundle.
    std::atomic<int> mode{0};
    vesk::testing::ScriptedHttpPeer peer([&](vesk::testing::ScriptedHttpPeer::Connection& c) {
        while (auto r = c.readRequest()) {
            if (mode == 0) { // the whole bundle, then the connection drops: 100 bytes short
                // All the bundle's bytes do arrive, so the missing 100 against Content-Length are
                // the sole sign that the reply was cut.
                c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes.size() + 100) + "\r\n\r\n" + bytes);
                return;
            }
            if (mode == 2) { // a chunked answer that never ends
                c.send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
                // Chunk sizes are written in hexadecimal: 10000 is 65536 bytes, the same as the
                // 0x10000 letters that follow. Under the 4 MB bound below, 64 such chunks just fit
                // and the 65th goes past it.
                const std::string chunk = "10000\r\n" + std::string(0x10000, 'z') + "\r\n";
                // Runs until the client drops the connection, which makes send fail, or until the
                // peer is stopping.
                while (!c.stopping() && c.send(chunk)) {
                }
                return;
            }
            c.answer(200, bytes);
        }
    });
    mgr->SetDownBundlePath(peer.url("/bundles"));
    AssetBundleManager::DownloadAttempts = 1;
    const std::string saved = ResourceSettings::GetBundlePath(kName);
    auto cut = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(cut->failed);
    EXPECT_FALSE(std::filesystem::exists(saved));
    mode = 2;
    AssetBundleManager::MaxBundleBytes = 4 * 1024 * 1024;
    auto endless = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(endless->failed);
    EXPECT_FALSE(std::filesystem::exists(saved));
    mode = 1;
    // One byte below the bundle's size refuses it and the exact size accepts it, so the bound is
    // inclusive.
    AssetBundleManager::MaxBundleBytes = bytes.size() - 1;
    auto big = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(big->failed);
    EXPECT_FALSE(std::filesystem::exists(saved));
    AssetBundleManager::MaxBundleBytes = bytes.size();
    auto whole = load("g", std::vector<std::string>{kName});
    EXPECT_TRUE(whole->completed) << whole->error;
    EXPECT_EQ(readText(saved), bytes);
    for (auto& e : std::filesystem::recursive_directory_iterator(ResourceSettings::ResRoot()))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

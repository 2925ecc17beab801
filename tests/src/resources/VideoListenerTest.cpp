// The video listener next to a real player on the manual clock: the shipped
// movie copied once into the persistent-data folder (through a temporary
// file, replaced when its size differs), fetched over loopback HTTP when the
// streaming folder is a URL, opened with automatic start, the end announced
// with "VIDEO_PLAY_FINISH", failures announced too, and reopening on enable.
#include "support/engine/LoopbackServers.h"

#include "engine/video/Mp4TestUtil.h"

#include "support/framework/FrameworkFixture.h"

#include "core/EventReceiver.h"
#include "platform/NativeDataWrapper.h"
#include "resources/ObfuscatedAssetBundleFile.h"
#include "resources/VideoListener.h"

#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Application.h"

#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <any>
#include <filesystem>

using namespace Client::Library;
using engine::MediaLocation;
using engine::VideoPlayer;
namespace fs = std::filesystem;

namespace {

class VideoListenerTest : public vesk::testing::FrameworkTest {
protected:
    VideoListenerTest() {
        NativeDataWrapper::SetObfuscateOption(nullptr);
        m_receiver = EventReceiver::Create();
        m_receiver->OnSubscribe("VIDEO_PLAY_FINISH", [this](const ObjectArrayPtr& args) {
            finishes.push_back(args && !args->empty() ? std::any_cast<int>(args->front()) : 0);
        });
    }
    ~VideoListenerTest() override { EventReceiver::ResetForTests(); }

    static std::string shippedPath(const std::string& name) {
        return engine::Application::streamingAssetsPath() + "/sources/product/movies/" + name;
    }
    static std::string copyPath(const std::string& name) {
        return engine::Application::persistentDataPath() + "/" + engine::Application::platform() +
               "//sources/product/movies/" + name + ".mp4";
    }
    // A shipped movie of the given seconds (timescale 1000).
    static void ship(const std::string& name, unsigned millis, int padding = 4096) {
        video_test::makeMp4(shippedPath(name), 1000, millis, 0, "faststart", padding);
    }
    // A screen object with a player and a listener, fields set before it wakes.
    VideoListener* screen(const std::string& name, bool loop = false) {
        engine::SceneObject* go = engine::SceneObject::create("screen");
        go->setActive(false);
        player = go->addComponent<VideoPlayer>();
        auto* l = go->addComponent<VideoListener>();
        l->m_videoUrl = name;
        l->m_Loop = loop;
        go->setActive(true);
        return l;
    }
    // Frames of 1/4 s until the predicate holds (bounded). After a frame that
    // left a web request in flight, waits (at most 1 s) for its transfer,
    // which runs on the transfer thread in real time.
    bool until(const std::function<bool()>& pred, int frames = 400) {
        for (int i = 0; i < frames && !pred(); ++i) {
            const auto seen = engine::net::WebRequest::completions();
            tick(0.25);
            if (!pred() && engine::net::WebRequest::activeCount() > 0 && engine::net::WebRequest::completions() == seen)
                engine::net::WebRequest::waitForCompletion(seen, 1.0);
        }
        return pred();
    }

    VideoPlayer* player = nullptr;
    std::vector<int> finishes; // the error code argument, 0 for an empty list
    std::shared_ptr<EventReceiver> m_receiver;
};

TEST_F(VideoListenerTest, TheFirstStartCopiesTheShippedMoviePlaysItAndAnnouncesTheEnd) {
    ship("intro", 2000);
    VideoListener* l = screen("intro");
    EXPECT_TRUE(l->_videoPath.empty()) << "enable at creation opens nothing";
    EXPECT_EQ(player->openCount(), 0);
    tick(0.25);
    EXPECT_EQ(l->_videoPath, copyPath("intro"));
    EXPECT_EQ(engine::readFile(l->_videoPath), engine::readFile(shippedPath("intro")));
    EXPECT_EQ(player->location(), MediaLocation::AbsolutePathOrURL);
    EXPECT_EQ(player->mediaPath(), copyPath("intro"));
    for (const auto& e : fs::directory_iterator(fs::path(copyPath("intro")).parent_path()))
        EXPECT_EQ(e.path().filename(), "intro.mp4") << "no temporary file is left";

    ASSERT_TRUE(until([&] { return player->isPlaying(); }, 4)) << "started when ready";
    EXPECT_FALSE(player->loop());
    tick(1.0);
    EXPECT_TRUE(finishes.empty());
    ASSERT_TRUE(until([&] { return !finishes.empty(); }, 8));
    EXPECT_EQ(finishes, std::vector<int>{0}) << "an empty argument list";
}

TEST_F(VideoListenerTest, ASecondStartOpensTheCopyAndALoopingVideoAnnouncesNothing) {
    ship("loop", 1000);
    fs::create_directories(fs::path(copyPath("loop")).parent_path());
    // A copy of the same size but other bytes: kept, so the shipped file was not copied again.
    std::string bytes = *engine::readFile(shippedPath("loop"));
    std::string marked = bytes;
    marked[marked.size() - 1] = 'X';
    ASSERT_TRUE(engine::writeFileAtomic(copyPath("loop"), marked));
    VideoListener* l = screen("loop", true);
    tick(0.25);
    EXPECT_EQ(engine::readFile(copyPath("loop")), marked);
    EXPECT_EQ(l->_videoPath, copyPath("loop"));
    EXPECT_TRUE(player->loop()) << "m_Loop goes to the player";
    until([&] { return false; }, 20);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(finishes.empty());
}

// A copy left by an older install (other size) is replaced by the shipped one.
TEST_F(VideoListenerTest, ACopyOfAnotherSizeIsReplaced) {
    ship("intro", 1000, 8192);
    fs::create_directories(fs::path(copyPath("intro")).parent_path());
    ASSERT_TRUE(engine::writeFileAtomic(copyPath("intro"), "old"));
    screen("intro");
    tick(0.25);
    EXPECT_EQ(engine::readFile(copyPath("intro")), engine::readFile(shippedPath("intro")));
    ASSERT_TRUE(until([&] { return !finishes.empty(); }, 12));
    EXPECT_EQ(finishes, std::vector<int>{0});
}

TEST_F(VideoListenerTest, AStreamingFolderOnAUrlIsFetchedOverHttpAndCopied) {
    ship("web", 1000);
    const std::string shipped = *engine::readFile(shippedPath("web"));
    vesk::testing::HttpServer http;
    std::atomic<int> requests{0};
    http.server.Get("/stream/sources/product/movies/web", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content(shipped, "video/mp4");
    });
    http.start();
    engine::Application::setStreamingAssetsPath(http.url("/stream"));
    VideoListener* l = screen("web");
    ASSERT_TRUE(until([&] { return !l->_videoPath.empty() && player->openCount() > 0; }, 4000));
    EXPECT_EQ(requests.load(), 1);
    EXPECT_EQ(engine::readFile(copyPath("web")), shipped);
    EXPECT_EQ(player->mediaPath(), copyPath("web"));
    EXPECT_EQ(player->location(), MediaLocation::AbsolutePathOrURL);
    ASSERT_TRUE(until([&] { return !finishes.empty(); }, 4000));
    http.stop();
    EXPECT_EQ(finishes, std::vector<int>{0});
}

// Second start with the shipped folder behind a URL: the copy of the first
// start is opened and nothing is read from the shipped folder.
TEST_F(VideoListenerTest, ASecondStartFromAStreamingUrlReadsNothing) {
    ship("web2", 1000);
    const std::string first = *engine::readFile(shippedPath("web2"));
    vesk::testing::HttpServer http;
    std::atomic<int> requests{0};
    http.server.Get("/stream/sources/product/movies/web2", [&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("other bytes", "video/mp4");
    });
    http.start();
    engine::Application::setStreamingAssetsPath(http.url("/stream"));
    fs::create_directories(fs::path(copyPath("web2")).parent_path());
    ASSERT_TRUE(engine::writeFileAtomic(copyPath("web2"), first));
    VideoListener* l = screen("web2");
    ASSERT_TRUE(until([&] { return !l->_videoPath.empty() && player->openCount() > 0; }, 40));
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(player->mediaPath(), copyPath("web2"));
    EXPECT_EQ(engine::readFile(copyPath("web2")), first);
    http.stop();
}

// A failed fetch leaves no copy: the player is pointed at the shipped name
// in the streaming folder, and its error is still announced.
TEST_F(VideoListenerTest, AFailedFetchFallsBackToTheStreamingFolderAndTheErrorIsAnnounced) {
    vesk::testing::HttpServer http;
    http.start();
    engine::Application::setStreamingAssetsPath(http.url("/nothing"));
    VideoListener* l = screen("gone");
    ASSERT_TRUE(until([&] { return !finishes.empty(); }, 4000));
    http.stop();
    EXPECT_EQ(l->_videoPath, "sources/product/movies/gone");
    EXPECT_EQ(player->location(), MediaLocation::RelativeToStreamingAssetsFolder);
    EXPECT_FALSE(fs::exists(copyPath("gone")));
    EXPECT_EQ(finishes, std::vector<int>{static_cast<int>(engine::MediaErrorCode::LoadFailed)});
}

// Player errors are announced with their code, so a screen waiting for the
// end of the video goes on.
TEST_F(VideoListenerTest, PlayerErrorsAreAnnouncedWithTheirCode) {
    struct Case {
        const char* name;
        bool shipIt;
        const char* content; // replaces the movie when set
        engine::MediaErrorCode code;
    };
    for (Case c : {Case{"missing", false, nullptr, engine::MediaErrorCode::LoadFailed},
                   Case{"broken", true, "not a movie", engine::MediaErrorCode::DecodeFailed}}) {
        SCOPED_TRACE(c.name);
        finishes.clear();
        if (c.shipIt) {
            fs::create_directories(fs::path(shippedPath(c.name)).parent_path());
            ASSERT_TRUE(engine::writeFileAtomic(shippedPath(c.name), c.content));
        }
        screen(c.name);
        ASSERT_TRUE(until([&] { return !finishes.empty(); }, 8));
        EXPECT_EQ(finishes, std::vector<int>{static_cast<int>(c.code)});
        EXPECT_GE(m_log->count(engine::LogLevel::Error, "VideoListener"), 1);
    }
}

// Names that would leave the videos folder are refused (announced, nothing opened).
TEST_F(VideoListenerTest, NamesOutsideTheVideosFolderAreRefused) {
    ship("../../../escape", 1000);
    for (const char* bad : {"../../../escape", "/etc/passwd", "a/../../b", "c:\\x", "http://host/x", ""})
        EXPECT_FALSE(VideoListener::IsVideoName(bad)) << bad;
    for (const char* good : {"intro", "ch1/intro", "a..b/c"}) EXPECT_TRUE(VideoListener::IsVideoName(good)) << good;

    screen("../../../escape");
    tick(0.25);
    EXPECT_EQ(player->openCount(), 0);
    EXPECT_EQ(finishes, std::vector<int>{static_cast<int>(engine::MediaErrorCode::LoadFailed)});
    EXPECT_FALSE(fs::exists(engine::Application::persistentDataPath() + "/escape.mp4"));
}

TEST_F(VideoListenerTest, DisablingAndEnablingReopensTheSameVideoFromTheStart) {
    ship("intro", 2000);
    VideoListener* l = screen("intro");
    ASSERT_TRUE(until([&] { return player->currentTime() > 1.0; }, 12));
    l->sceneObject()->setActive(false);
    l->sceneObject()->setActive(true);
    EXPECT_EQ(player->openCount(), 2);
    EXPECT_EQ(player->mediaPath(), copyPath("intro"));
    ASSERT_TRUE(until([&] { return player->isPlaying(); }, 4));
    EXPECT_LT(player->currentTime(), 1.0) << "from the start";
    ASSERT_TRUE(until([&] { return !finishes.empty(); }, 16));
    EXPECT_EQ(finishes, std::vector<int>{0});

    engine::destroy(l->sceneObject());
    tick(0.25);
}

TEST_F(VideoListenerTest, DestroyingTheListenerRemovesThePlayersListeners) {
    ship("intro", 1000);
    VideoListener* l = screen("intro");
    tick(0.25);
    EXPECT_EQ(player->listenerCount(), 1u);
    engine::destroyImmediate(l);
    EXPECT_EQ(player->listenerCount(), 0u);
}

TEST_F(VideoListenerTest, LuaScriptsSetTheFields) {
    ship("lua", 1000);
    engine::SceneObject* go = engine::SceneObject::create("screen");
    go->setActive(false);
    player = go->addComponent<VideoPlayer>();
    auto* l = go->addComponent<VideoListener>();
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("l", l);
    lua.setGlobal("p", player);
    lua.run(R"(
        assert(l._videoPath == "")
        l.m_videoUrl = "lua"
        l.m_Loop = true
        l.m_mediaPlayer = p
        assert(l.m_mediaPlayer == p)
    )");
    go->setActive(true);
    tick(0.25);
    lua.run("path = l._videoPath");
    EXPECT_EQ(lua.global<std::string>("path"), copyPath("lua"));
    EXPECT_TRUE(player->loop());
}

} // namespace

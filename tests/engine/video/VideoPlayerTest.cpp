// The video player: running times from MP4 movie headers, the open and
// playback events on the manual clock, loops, errors, reopening, locations,
// and the player driven from Lua.
#include "Mp4TestUtil.h"

#include "engine/core/SceneObject.h"
#include "engine/lua/Lua.h"
#include "engine/runtime/Application.h"
#include "engine/video/Mp4Info.h"
#include "engine/video/VideoPlayer.h"
#include "support/engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using engine::MediaErrorCode;
using engine::MediaLocation;
using engine::MediaPlayerEvent;
using engine::VideoPlayer;
using video_test::makeMp4;

namespace {

// Checks the movie header reader and the player built on it, using small MP4 files that makeMp4
// writes into a test folder. The first two tests call the reader directly; the others open media
// in the fixture's player, move the manual clock with tick and compare the recorded events, which
// this function turns into short strings so that whole sequences can be compared with literals. An
// open reports its outcome in a later update, so a test must tick between openMedia and its
// checks. The last test drives the same player from a Lua script.
const char* name(MediaPlayerEvent e) {
    switch (e) {
    case MediaPlayerEvent::MetaDataReady: return "meta";
    case MediaPlayerEvent::ReadyToPlay: return "ready";
    case MediaPlayerEvent::Started: return "started";
    case MediaPlayerEvent::FirstFrameReady: return "first";
    case MediaPlayerEvent::FinishedPlaying: return "finished";
    case MediaPlayerEvent::Closing: return "closing";
    case MediaPlayerEvent::Error: return "error";
    }
    return "?";
}

class VideoPlayerTest : public vesk::testing::EngineTest {
protected:
    VideoPlayerTest() {
        player = engine::SceneObject::create("screen")->addComponent<VideoPlayer>();
        // Registered before a test can open anything, so the record starts with the first event.
        // Error codes go to their own list, which lets a test check the codes apart from the order
        // of events.
        player->addListener([this](VideoPlayer* p, MediaPlayerEvent e, MediaErrorCode c) {
            EXPECT_EQ(p, player);
            events.push_back(name(e));
            if (e == MediaPlayerEvent::Error) errors.push_back(c);
        });
    }
    // Advances in quarter-second ticks, so seconds(1.0) is four updates and a length between steps
    // rounds up: 0.6 gives three. The small tolerance keeps a rounding error in s from adding one
    // more tick.
    void seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += 0.25) tick(0.25);
    }
    // Frames on a still clock until the open has ended (URLs are read on a worker).
    bool opened() {
        // The bound turns an open that never ends into a failed check instead of a hang. After
        // about a hundred quick rounds the loop yields, to give the worker thread processor time.
        for (int i = 0; i < 200000 && player->isOpening(); ++i) {
            tick(0);
            if (i > 100) std::this_thread::yield();
        }
        return !player->isOpening();
    }
    // Gives no value when the header is refused; the reader then puts its reason in why, if the
    // caller passed one.
    std::optional<double> secondsOf(const std::string& path, std::string* why = nullptr) {
        std::ifstream in(path, std::ios::binary);
        auto info = engine::video::readMp4Info(in, why);
        return info ? std::optional<double>(info->seconds()) : std::nullopt;
    }

    VideoPlayer* player = nullptr;
    std::vector<std::string> events;
    std::vector<MediaErrorCode> errors;
};

TEST_F(VideoPlayerTest, TheRunningTimeComesFromTheMovieHeaderInEveryLayout) {
    struct Case {
        unsigned timescale;
        unsigned long long units;
        int version;
        const char* layout;
        double seconds;
    };
    // The expected time is units / timescale, for example 1800 / 600 = 3.0. The 5000000000 units
    // do not fit in 32 bits, so that case needs the version 1 header with its 64-bit duration. A
    // duration of 0 is valid and gives 0 seconds, not a refusal.
    for (const Case& c :
         {Case{1000, 2500, 0, "faststart", 2.5}, Case{600, 1800, 0, "moovlast", 3.0},
          Case{90000, 90000ull * 7, 1, "tail", 7.0}, Case{44100, 5000000000ull, 1, "faststart", 5000000000.0 / 44100},
          Case{1000, 0, 0, "faststart", 0.0}}) {
        SCOPED_TRACE(c.layout);
        // The units are part of the name because the faststart layout occurs three times.
        const std::string file = m_dir.file(std::string("m-") + c.layout + std::to_string(c.units) + ".mp4");
        makeMp4(file, c.timescale, c.units, c.version, c.layout);
        auto s = secondsOf(file);
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(*s, c.seconds);
        // The same from bytes in memory.
        std::ifstream in(file, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        auto info = engine::video::readMp4Info(std::string_view(all.str()));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->timescale, c.timescale);
        EXPECT_EQ(info->units, c.units);
    }
}

TEST_F(VideoPlayerTest, FilesWithoutAUsableMovieHeaderAreRefusedWithTheReason) {
    struct Case {
        const char* layout;
        unsigned timescale;
        unsigned long long units;
        int version;
        const char* reason;
    };
    // The truncated file loses its last 10 bytes while the size stored in the moov box still
    // claims them. A duration with all bits set means unknown, in 32 bits for version 0 and in 64
    // bits for version 1.
    for (const Case& c : {Case{"nomoov", 1000, 1000, 0, "no 'moov' box"},
                          Case{"truncated", 1000, 1000, 0, "box 'moov' runs past its container"},
                          Case{"faststart", 0, 1000, 0, "time scale is 0"},
                          Case{"faststart", 1000, 0xFFFFFFFFull, 0, "duration is unknown"},
                          Case{"faststart", 1000, ~0ull, 1, "duration is unknown"}}) {
        SCOPED_TRACE(c.reason);
        // The last two cases get the same name; that works because a file is read before the next
        // round overwrites it.
        const std::string file = m_dir.file(std::string("bad-") + c.layout + std::to_string(c.timescale) + ".mp4");
        makeMp4(file, c.timescale, c.units, c.version, c.layout);
        std::string why;
        EXPECT_FALSE(secondsOf(file, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string why;
    EXPECT_FALSE(engine::video::readMp4Info(std::string_view("just some text, no boxes"), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(engine::video::readMp4Info(std::string_view(), &why));
}

TEST_F(VideoPlayerTest, OpeningPreparesThenPlaysForTheRunningTimeAndFinishes) {
    makeMp4(m_dir.file("intro.mp4"), 1000, 1500);
    EXPECT_TRUE(player->openMedia(MediaLocation::AbsolutePathOrURL, m_dir.file("intro.mp4"), true));
    EXPECT_TRUE(player->isOpening());
    EXPECT_TRUE(events.empty()) << "opening reports at the next update";
    // This tick only completes the open and starts playback; its 0.25 seconds do not count as
    // playing time. The position is 0.25 after the next tick, 1.25 after four more, and the one
    // after that reaches 1.5 and finishes.
    tick(0.25);
    EXPECT_EQ(events, (std::vector<std::string>{"meta", "ready", "started"}));
    EXPECT_DOUBLE_EQ(player->duration(), 1.5);
    EXPECT_TRUE(player->isPlaying());
    tick(0.25);
    EXPECT_EQ(events.back(), "first");
    seconds(1.0);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 1.25);
    tick(0.25);
    EXPECT_EQ(events, (std::vector<std::string>{"meta", "ready", "started", "first", "finished"}));
    EXPECT_TRUE(player->isFinished());
    EXPECT_FALSE(player->isPlaying());
    seconds(1.0);
    EXPECT_EQ(events.size(), 5u) << "finished once";

    // Started is raised inside play itself, so it can be checked without a tick, and the full 1.5
    // seconds run again.
    player->play(); // from the start again
    EXPECT_EQ(events.back(), "started");
    seconds(1.5);
    EXPECT_EQ(events.back(), "finished");
}

TEST_F(VideoPlayerTest, ALoopNeverFinishesAndWithoutAutoPlayTheMovieWaitsForPlay) {
    makeMp4(m_dir.file("loop.mp4"), 1000, 1000);
    player->setLoop(true);
    player->openMedia(MediaLocation::AbsolutePathOrURL, m_dir.file("loop.mp4"), false);
    // Time that passes while the movie is only prepared must not move its position, or the 0.5
    // expected further down would be off.
    seconds(1.0);
    EXPECT_EQ(events, (std::vector<std::string>{"meta", "ready"}));
    EXPECT_TRUE(player->isPrepared());
    EXPECT_FALSE(player->isPlaying());
    player->play();
    // 3.5 seconds in a 1-second movie wrap three times and leave the position at 0.5.
    seconds(3.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 0);
    // Pause keeps the position while the clock runs on; stop puts it back to 0.
    player->pause();
    seconds(1.0);
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.5);
    player->stop();
    EXPECT_DOUBLE_EQ(player->currentTime(), 0.0);
}

TEST_F(VideoPlayerTest, MissingAndUndecodableFilesRaiseErrorsThatTellThemApart) {
    player->openMedia(MediaLocation::AbsolutePathOrURL, m_dir.file("absent.mp4"));
    tick(0.25);
    EXPECT_EQ(events, std::vector<std::string>{"error"});
    EXPECT_EQ(errors, std::vector<MediaErrorCode>{MediaErrorCode::LoadFailed});
    EXPECT_TRUE(player->hasError());

    // This file exists but holds no boxes, so reading succeeds and parsing fails: DecodeFailed,
    // where the absent file gave LoadFailed.
    std::ofstream(m_dir.file("notes.mp4")) << "not a movie";
    player->openMedia(MediaLocation::AbsolutePathOrURL, m_dir.file("notes.mp4"));
    tick(0.25);
    EXPECT_EQ(errors.back(), MediaErrorCode::DecodeFailed);
    EXPECT_EQ(player->lastError(), MediaErrorCode::DecodeFailed);
    EXPECT_FALSE(player->isPlaying());

    // An empty path is refused in the call itself, with a false result and a logged warning, so no
    // tick is needed.
    EXPECT_FALSE(player->openMedia(MediaLocation::AbsolutePathOrURL, ""));
    EXPECT_EQ(m_log->count(engine::LogLevel::Warning, "no media path"), 1);
}

TEST_F(VideoPlayerTest, PathsRelativeToTheStreamingFolderAndFileUrlsOpen) {
    makeMp4(engine::Application::streamingAssetsPath() + "/movies/a.mp4", 1000, 2000);
    // The third argument is left out, and the movie still plays after one tick: autoplay is the
    // default.
    player->openMedia(MediaLocation::RelativeToStreamingAssetsFolder, "movies/a.mp4");
    EXPECT_EQ(VideoPlayer::resolvePath(MediaLocation::RelativeToStreamingAssetsFolder, "movies/a.mp4"),
              engine::Application::streamingAssetsPath() + "/movies/a.mp4");
    tick(0.25);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_DOUBLE_EQ(player->duration(), 2.0);

    makeMp4(m_dir.file("b.mp4"), 1000, 3000);
    // Cleared so that the check after the next open sees just what openMedia raises before it
    // returns.
    events.clear();
    player->openMedia(MediaLocation::AbsolutePathOrURL, "file://" + m_dir.file("b.mp4"));
    EXPECT_EQ(events, std::vector<std::string>{"closing"}) << "the open movie closes first";
    // A single tick may not be enough for a URL, so the test waits for the open to end.
    ASSERT_TRUE(opened());
    EXPECT_DOUBLE_EQ(player->duration(), 3.0);
    EXPECT_EQ(player->openCount(), 2);

    player->openMedia(MediaLocation::AbsolutePathOrURL, "file://" + m_dir.file("gone.mp4"));
    ASSERT_TRUE(opened());
    EXPECT_EQ(errors, std::vector<MediaErrorCode>{MediaErrorCode::LoadFailed});
}

TEST_F(VideoPlayerTest, ListenersAreCalledInOrderAThrowingOneIsLoggedAndRemoveAllSilencesThem) {
    makeMp4(m_dir.file("c.mp4"), 1000, 500);
    std::vector<std::string> order;
    player->addListener([&](VideoPlayer*, MediaPlayerEvent e, MediaErrorCode) {
        order.push_back(std::string("a:") + name(e));
        // Thrown on each call, so the three events of the open leave three log entries, and the
        // listener added after this one must still hear them.
        throw std::runtime_error("listener failed");
    });
    const int b = player->addListener(
        [&](VideoPlayer*, MediaPlayerEvent e, MediaErrorCode) { order.push_back(std::string("b:") + name(e)); });
    player->openMedia(MediaLocation::AbsolutePathOrURL, m_dir.file("c.mp4"));
    tick(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"a:meta", "b:meta", "a:ready", "b:ready", "a:started", "b:started"}));
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "listener failed"), 3);
    EXPECT_TRUE(player->removeListener(b));
    // An id that was already removed is reported with false.
    EXPECT_FALSE(player->removeListener(b));
    // This also drops the fixture's own listener, so events stays empty and the end of the movie
    // shows only in isFinished.
    player->removeAllListeners();
    EXPECT_EQ(player->listenerCount(), 0u);
    events.clear();
    seconds(1.0);
    EXPECT_TRUE(player->isFinished());
    EXPECT_TRUE(events.empty());
}

TEST_F(VideoPlayerTest, ALuaScriptOpensAMovieAndHearsItsEvents) {
    makeMp4(m_dir.file("lua.mp4"), 1000, 750);
    engine::lua::State lua;
    lua.applyBindings();
    lua.setGlobal("player", player);
    lua.setGlobal("path", m_dir.file("lua.mp4"));
    // The table heard is a global because the second script, run in the same state after the
    // ticks, reads what the listener stored.
    lua.run(R"(
        heard = {}
        player.loop = false
        player:AddListener(function(p, e, code)
            heard[#heard + 1] = e
        end)
        assert(player:OpenMedia(Engine.MediaLocation.AbsolutePathOrURL, path, true))
    )");
    // Four ticks are just enough: one completes the open and three play the 0.75 seconds.
    seconds(1.0);
    // The listener stored enum values, so the script inverts the enum table to turn them into
    // names. The three returned values arrive in C++ as heard[0] to heard[2].
    auto heard = lua.run(R"(
        local names = {}
        for k, v in pairs(Engine.MediaPlayerEvent) do names[v] = k end
        local out = {}
        for _, e in ipairs(heard) do out[#out + 1] = names[e] end
        return table.concat(out, ","), player.duration, player.isFinished
    )");
    EXPECT_EQ(heard[0].as<std::string>(), "MetaDataReady,ReadyToPlay,Started,FirstFrameReady,FinishedPlaying");
    EXPECT_DOUBLE_EQ(heard[1].as<double>(), 0.75);
    EXPECT_TRUE(heard[2].as<bool>());
}

} // namespace

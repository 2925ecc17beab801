#pragma once
// VideoPlayer: opens a movie file and plays it for its running time, read
// from the file's MP4 movie header (see Mp4Info.h); nothing is decoded or
// shown. A path is absolute (or a URL: http(s)://, file://, read through
// WebRequest) or relative to the streaming-assets folder.
//
// Opening is asynchronous, as with a real player: the file is examined at
// the player's next update, then the events MetaDataReady and ReadyToPlay
// follow (or Error with LoadFailed when the file cannot be read, with
// DecodeFailed when it holds no usable movie header). With autoPlay the
// movie starts once ready (Started, then FirstFrameReady at the next
// update). Playback runs on unscaled frame time; at the end the movie
// either loops or stops with FinishedPlaying. Opening another file closes
// the current one first (Closing). Listeners are called on the main thread
// in the order they were added.
#include "engine/core/Component.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {
class WebRequest;
}

namespace engine {

enum class MediaLocation { AbsolutePathOrURL = 0, RelativeToStreamingAssetsFolder = 2 };

enum class MediaPlayerEvent {
    MetaDataReady = 0,
    ReadyToPlay = 1,
    Started = 2,
    FirstFrameReady = 3,
    FinishedPlaying = 4,
    Closing = 5,
    Error = 6,
};

enum class MediaErrorCode { None = 0, LoadFailed = 100, DecodeFailed = 200 };

class VideoPlayer : public Component {
public:
    using EventHandler = std::function<void(VideoPlayer* player, MediaPlayerEvent event, MediaErrorCode error)>;

    VideoPlayer() = default;
    // A copy has the settings, no media and no listeners.
    VideoPlayer(const VideoPlayer& other);
    ~VideoPlayer() override;

    // ---- events ----
    int addListener(EventHandler handler);
    bool removeListener(int id);
    void removeAllListeners();
    std::size_t listenerCount() const { return m_listeners.size(); }

    // ---- media ----
    MediaLocation location() const { return m_location; }
    void setLocation(MediaLocation location) { m_location = location; }
    // Opens a file (location and path are kept); false when the path is empty.
    bool openMedia(MediaLocation location, const std::string& path, bool autoPlay = true);
    // Closes the media (Closing when one was open or opening).
    void closeMedia();
    const std::string& mediaPath() const { return m_path; }
    // The path or URL the player reads for a location and path.
    static std::string resolvePath(MediaLocation location, const std::string& path);
    // Opens since creation (a reopen of the same file counts).
    int openCount() const { return m_openCount; }

    // ---- playback ----
    bool loop() const { return m_loop; }
    void setLoop(bool loop) { m_loop = loop; }
    // Starts or resumes (from the start once finished). Before the movie is
    // ready it starts as soon as it is.
    void play();
    void pause();
    // Pauses and goes back to the start.
    void stop();
    void rewind();

    bool isOpening() const { return m_state == State::Opening; }
    bool isPrepared() const { return m_state == State::Ready; }
    bool isPlaying() const { return m_state == State::Ready && m_playing; }
    bool isFinished() const { return m_state == State::Ready && m_finished; }
    bool hasError() const { return m_state == State::Failed; }
    MediaErrorCode lastError() const { return m_error; }
    const std::string& lastErrorText() const { return m_errorText; }
    // Seconds of the open movie (0 until it is ready).
    double duration() const { return m_duration; }
    double currentTime() const { return m_time; }

    void update() override;
    void onDestroy() override;

private:
    enum class State { Closed, Opening, Ready, Failed };
    // Raises an event; false when a listener opened or closed media meanwhile.
    bool raise(MediaPlayerEvent event, MediaErrorCode error = MediaErrorCode::None);
    void fail(MediaErrorCode code, std::string text);

    std::vector<std::pair<int, std::shared_ptr<EventHandler>>> m_listeners; // in the order added
    int m_lastListenerId = 0;
    MediaLocation m_location = MediaLocation::AbsolutePathOrURL;
    std::string m_path;
    std::string m_resolved;
    State m_state = State::Closed;
    bool m_loop = false;
    bool m_autoPlay = false;
    bool m_playing = false;
    bool m_finished = false;
    bool m_startedRaised = false;
    bool m_firstFrameRaised = false;
    double m_duration = 0;
    double m_time = 0;
    MediaErrorCode m_error = MediaErrorCode::None;
    std::string m_errorText;
    std::shared_ptr<net::WebRequest> m_request;
    std::uint64_t m_generation = 0; // bumped by every open and close
    int m_openCount = 0;
};

} // namespace engine

#pragma once
// Sits next to a video player on a screen's object. On its first frame it
// finds the video under its stored name, keeps a copy of the shipped file
// in the persistent-data folder (so the player opens a plain file path),
// opens it with automatic start, starts playback once the player is ready,
// and announces the end of playback to the whole game with the named event
// "VIDEO_PLAY_FINISH".
//
// The copy is written through a temporary file and renamed into place, and
// an existing copy whose size differs from the shipped file is replaced. A
// video that cannot be played (a player error, a name that leaves the videos
// folder, a failure while preparing it) is logged and still announced with
// "VIDEO_PLAY_FINISH", whose argument list then holds the error code, so no
// screen waits for ever; a finished video is announced with an empty list.
#include "engine/async/Routine.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/video/VideoPlayer.h"

#include <string>

namespace Client::Library {

class VideoListener : public engine::Component {
public:
    // The videos folder, relative to the resource folders.
    static constexpr const char* VIDEO_FOLDER = "sources/product/movies/";

    // Logical video name under the videos folder, without extension.
    std::string m_videoUrl;
    // Copied to the player's loop setting after opening.
    bool m_Loop = false;
    // The player; found on the same object when unset.
    engine::Ref<engine::VideoPlayer> m_mediaPlayer;
    // The path last opened; empty until the first frame has run.
    std::string _videoPath;

    void start() override;
    void onEnable() override;
    void onDestroy() override;

    void OnMediaPlayerEvent(engine::VideoPlayer* _mediaPlayer, engine::MediaPlayerEvent _eventType,
                            engine::MediaErrorCode _errorCode);

    // A logical name that stays inside the videos folder: relative, no ".."
    // segment, no backslash, no scheme.
    static bool IsVideoName(const std::string& _name);

private:
    engine::async::Routine FirstFrame();
    // Announces a video that cannot be played.
    void Fail(const std::string& _why, engine::MediaErrorCode _code);
};

} // namespace Client::Library

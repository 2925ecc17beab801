/*
 * Makes the player and its three enumerations available to Lua. Scripts control it through methods
 * bound directly to the C++ members, and follow it either by polling properties or through a
 * listener, whose event and error arguments have the enumeration types registered here. The name
 * tables are written by hand, so a new enumerator in the header has to be added here as well.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindEngineVideo) {
    using namespace engine;
    lua.enumeration<MediaLocation>("Engine.MediaLocation", {{"AbsolutePathOrURL", MediaLocation::AbsolutePathOrURL},
                                                            {"RelativeToStreamingAssetsFolder",
                                                             MediaLocation::RelativeToStreamingAssetsFolder}});
    lua.enumeration<MediaPlayerEvent>("Engine.MediaPlayerEvent",
                                      {{"MetaDataReady", MediaPlayerEvent::MetaDataReady},
                                       {"ReadyToPlay", MediaPlayerEvent::ReadyToPlay},
                                       {"Started", MediaPlayerEvent::Started},
                                       {"FirstFrameReady", MediaPlayerEvent::FirstFrameReady},
                                       {"FinishedPlaying", MediaPlayerEvent::FinishedPlaying},
                                       {"Closing", MediaPlayerEvent::Closing},
                                       {"Error", MediaPlayerEvent::Error}});
    lua.enumeration<MediaErrorCode>("Engine.MediaErrorCode", {{"None", MediaErrorCode::None},
                                                              {"LoadFailed", MediaErrorCode::LoadFailed},
                                                              {"DecodeFailed", MediaErrorCode::DecodeFailed}});
    // Only location and loop are given setters. Setting location opens nothing, and OpenMedia
    // replaces it with its own argument. A member pointer carries no default arguments, so the
    // header's autoPlay = true is not part of what is bound for OpenMedia. AddListener returns the
    // id that RemoveListener takes, so a script that wants to remove a single listener has to keep
    // it.
    lua.bindClass<VideoPlayer>("Engine.VideoPlayer")
        .base<Component>()
        .property("location", &VideoPlayer::location, &VideoPlayer::setLocation)
        .property("mediaPath", [](const VideoPlayer& p) { return p.mediaPath(); })
        .property("loop", &VideoPlayer::loop, &VideoPlayer::setLoop)
        .property("isOpening", &VideoPlayer::isOpening)
        .property("isPrepared", &VideoPlayer::isPrepared)
        .property("isPlaying", &VideoPlayer::isPlaying)
        .property("isFinished", &VideoPlayer::isFinished)
        .property("hasError", &VideoPlayer::hasError)
        .property("lastError", &VideoPlayer::lastError)
        .property("duration", &VideoPlayer::duration)
        .property("currentTime", &VideoPlayer::currentTime)
        .method("OpenMedia", &VideoPlayer::openMedia)
        .method("CloseMedia", &VideoPlayer::closeMedia)
        .method("Play", &VideoPlayer::play)
        .method("Pause", &VideoPlayer::pause)
        .method("Stop", &VideoPlayer::stop)
        .method("Rewind", &VideoPlayer::rewind)
        .method("AddListener", &VideoPlayer::addListener)
        .method("RemoveListener", &VideoPlayer::removeListener)
        .method("RemoveAllListeners", &VideoPlayer::removeAllListeners);
}
} // namespace

#include "resources/VideoListener.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::VideoListener;
VESK_LUA_BINDINGS(bindVideoListener) {
    lua.bindClass<VideoListener>("Client.Library.VideoListener")
        .base<engine::Component>()
        .field("m_videoUrl", &VideoListener::m_videoUrl)
        .field("m_Loop", &VideoListener::m_Loop)
        .field("m_mediaPlayer", &VideoListener::m_mediaPlayer)
        .field("_videoPath", &VideoListener::_videoPath)
        .method("OnMediaPlayerEvent", &VideoListener::OnMediaPlayerEvent);
}
} // namespace

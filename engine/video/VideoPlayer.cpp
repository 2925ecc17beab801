/*
 * Runs playback as a state machine: openMedia enters Opening, a later update examines the file and
 * enters Ready or Failed, and further updates advance m_time until the duration is reached. Events
 * go out through raise, whose listeners may call back into the player. Every open, and every close
 * of media that is not already closed, changes m_generation; raise compares it after each handler,
 * and update gives up its remaining steps when it changed.
 */
#include "engine/video/VideoPlayer.h"

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "engine/video/Mp4Info.h"

#include <cmath>
#include <fstream>
#include <optional>

namespace engine {

// Members left out take their defaults, so the copy starts Closed and does not share the web
// request, which the original's destructor aborts.
VideoPlayer::VideoPlayer(const VideoPlayer& other)
    : Component(other), m_location(other.m_location), m_loop(other.m_loop) {}

VideoPlayer::~VideoPlayer() {
    if (m_request) m_request->abort();
}

int VideoPlayer::addListener(EventHandler handler) {
    // Ids count up from 1, which leaves 0 to say that an empty handler was not added.
    if (!handler) return 0;
    const int id = ++m_lastListenerId;
    m_listeners.emplace_back(id, std::make_shared<EventHandler>(std::move(handler)));
    return id;
}

bool VideoPlayer::removeListener(int id) {
    for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it)
        if (it->first == id) {
            m_listeners.erase(it);
            return true;
        }
    return false;
}

void VideoPlayer::removeAllListeners() { m_listeners.clear(); }

std::string VideoPlayer::resolvePath(MediaLocation location, const std::string& path) {
    if (location == MediaLocation::RelativeToStreamingAssetsFolder) {
        const std::string& root = Application::streamingAssetsPath();
        if (root.empty()) return path;
        return root.back() == '/' ? root + path : root + "/" + path;
    }
    return path;
}

bool VideoPlayer::openMedia(MediaLocation location, const std::string& path, bool autoPlay) {
    if (path.empty()) {
        Log::warning("VideoPlayer: no media path to open on " + toString());
        return false;
    }
    closeMedia();
    // closeMedia leaves the number alone when nothing was open, so it is bumped here too; a raise
    // in progress then notices an open made by its listener.
    ++m_generation;
    ++m_openCount;
    m_location = location;
    m_path = path;
    m_resolved = resolvePath(location, path);
    m_autoPlay = autoPlay;
    m_state = State::Opening;
    m_error = MediaErrorCode::None;
    m_errorText.clear();
    // A URL is requested now and polled by update. For a plain path m_request stays null, which
    // tells update to open the file itself.
    if (m_resolved.find("://") != std::string::npos) {
        m_request = net::WebRequest::get(m_resolved);
        m_request->send();
    }
    return true;
}

void VideoPlayer::closeMedia() {
    // Failed is not Closed, so closing after an error still raises Closing.
    if (m_state == State::Closed) return;
    ++m_generation;
    if (m_request) {
        m_request->abort();
        m_request.reset();
    }
    m_state = State::Closed;
    m_playing = m_finished = m_startedRaised = m_firstFrameRaised = false;
    m_duration = m_time = 0;
    raise(MediaPlayerEvent::Closing);
}

void VideoPlayer::play() {
    if (m_state == State::Opening) {
        m_autoPlay = true;
        return;
    }
    if (m_state != State::Ready || m_playing) return;
    // Only a restart after the end clears the flags, so Started is raised again; resuming from a
    // pause does not repeat it.
    if (m_finished) {
        m_time = 0;
        m_finished = m_startedRaised = m_firstFrameRaised = false;
    }
    m_playing = true;
    if (!m_startedRaised) {
        m_startedRaised = true;
        raise(MediaPlayerEvent::Started);
    }
}

void VideoPlayer::pause() {
    // While opening there is nothing to pause, so the pending automatic start is cancelled
    // instead.
    if (m_state == State::Opening) m_autoPlay = false;
    m_playing = false;
}

void VideoPlayer::stop() {
    pause();
    rewind();
}

void VideoPlayer::rewind() {
    m_time = 0;
    m_finished = false;
}

bool VideoPlayer::raise(MediaPlayerEvent event, MediaErrorCode error) {
    const std::uint64_t generation = m_generation;
    // The copied entries share ownership of the handlers, so one that removes itself stays alive
    // until it returns. A listener removed during the event can still be called by this round.
    auto listeners = m_listeners; // a listener may change the list
    for (auto& [id, handler] : listeners) {
        try {
            (*handler)(this, event, error);
        } catch (...) {
            Log::exception(std::current_exception());
        }
        // Once media was closed or reopened the event is out of date, and the remaining listeners
        // are not told.
        if (generation != m_generation) return false;
    }
    return generation == m_generation;
}

void VideoPlayer::fail(MediaErrorCode code, std::string text) {
    m_state = State::Failed;
    m_error = code;
    m_errorText = std::move(text);
    Log::warning("VideoPlayer: cannot play " + m_resolved + ": " + m_errorText);
    raise(MediaPlayerEvent::Error, code);
}

void VideoPlayer::update() {
    if (m_state == State::Opening) {
        std::optional<video::Mp4Info> info;
        std::string why;
        if (m_request) {
            if (!m_request->isDone()) return;
            // Taken out of the member before any event is raised, so a listener that opens another
            // URL can store its own request there.
            auto request = std::move(m_request);
            if (request->result() != net::WebResult::Success)
                return fail(MediaErrorCode::LoadFailed, request->error().empty() ? "request failed" : request->error());
            info = video::readMp4Info(std::string_view(request->data()), &why);
        } else {
            std::ifstream in(m_resolved, std::ios::binary);
            if (!in) return fail(MediaErrorCode::LoadFailed, "the file cannot be opened");
            info = video::readMp4Info(in, &why);
        }
        if (!info) return fail(MediaErrorCode::DecodeFailed, why);
        m_duration = info->seconds();
        m_time = 0;
        m_state = State::Ready;
        if (!raise(MediaPlayerEvent::MetaDataReady)) return;
        if (!raise(MediaPlayerEvent::ReadyToPlay)) return;
        if (m_autoPlay) play();
        return;
    }
    if (m_state != State::Ready || !m_playing) return;
    m_time += Time::unscaledDeltaTime();
    if (!m_firstFrameRaised) {
        m_firstFrameRaised = true;
        // Pausing does not change the generation, so m_playing is checked separately.
        if (!raise(MediaPlayerEvent::FirstFrameReady) || !m_playing) return;
    }
    if (m_time < m_duration) return;
    // The overshoot is kept: 10.5 s in a 10 s movie continues at 0.5. A zero duration finishes
    // even when looping, as fmod by 0 gives NaN.
    if (m_loop && m_duration > 0) {
        m_time = std::fmod(m_time, m_duration);
        return;
    }
    m_time = m_duration;
    m_playing = false;
    m_finished = true;
    raise(MediaPlayerEvent::FinishedPlaying);
}

void VideoPlayer::onDestroy() {
    // Unlike closeMedia, this raises no Closing event.
    if (m_request) {
        m_request->abort();
        m_request.reset();
    }
    m_listeners.clear();
}

} // namespace engine

// ---- stored in object templates ----
#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(engine::VideoPlayer, "Engine.VideoPlayer") {
    using engine::VideoPlayer;
    fields.add("loop", &VideoPlayer::loop, &VideoPlayer::setLoop);
}

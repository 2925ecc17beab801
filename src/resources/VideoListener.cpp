#include "resources/VideoListener.h"

#include "core/EventNames.h"
#include "core/EventReceiver.h"
#include "core/LogUtils.h"
#include "platform/FileTools.h"
#include "platform/NativeDataWrapper.h"
#include "resources/ObfuscatedAssetBundleFile.h"
#include "resources/ResourceSettings.h"

#include "engine/async/Async.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/net/WebRequest.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace Client::Library {

namespace fs = std::filesystem;
using engine::MediaErrorCode;
using engine::MediaLocation;
using engine::MediaPlayerEvent;
using engine::VideoPlayer;
using VESKUtility::FileTools;
using VESKUtility::LogUtils;

bool VideoListener::IsVideoName(const std::string& _name) {
    if (_name.empty() || _name.front() == '/') return false;
    if (_name.find('\\') != std::string::npos || _name.find(':') != std::string::npos ||
        _name.find('\0') != std::string::npos)
        return false;
    std::size_t begin = 0;
    while (begin <= _name.size()) {
        std::size_t end = _name.find('/', begin);
        if (end == std::string::npos) end = _name.size();
        if (_name.compare(begin, end - begin, "..") == 0) return false;
        begin = end + 1;
    }
    return true;
}

void VideoListener::start() { engine::async::startRoutine(this, FirstFrame()); }

void VideoListener::onEnable() {
    if (_videoPath.empty()) return;
    if (VideoPlayer* player = m_mediaPlayer.get()) player->openMedia(player->location(), _videoPath, true);
}

void VideoListener::onDestroy() {
    if (VideoPlayer* player = m_mediaPlayer.get()) player->removeAllListeners();
}

void VideoListener::Fail(const std::string& _why, MediaErrorCode _code) {
    LogUtils::LogError("VideoListener: " + _why);
    EventReceiver::OnBoardCast2All(EventNames::VIDEO_PLAY_FINISH, MakeObjectArray(static_cast<int>(_code)));
}

engine::async::Routine VideoListener::FirstFrame() {
    std::string failure;
    try {
        if (!m_mediaPlayer) m_mediaPlayer = getComponent<VideoPlayer>();
        VideoPlayer* player = m_mediaPlayer.get();
        if (!player) throw std::runtime_error("no video player on " + toString());
        engine::Ref<VideoListener> self(this);
        player->addListener([self](VideoPlayer* p, MediaPlayerEvent e, MediaErrorCode c) {
            if (VideoListener* l = self.get()) l->OnMediaPlayerEvent(p, e, c);
        });
        player->setLocation(MediaLocation::AbsolutePathOrURL);
        if (!IsVideoName(m_videoUrl)) throw std::invalid_argument("refused video name \"" + m_videoUrl + "\"");

        const std::string stored = ObfuscatedAssetBundleFile::ObfuscateString(VIDEO_FOLDER + m_videoUrl,
                                                                              NativeDataWrapper::ObfuscateOption());
        _videoPath = FileTools::GetPlatformPath() + "/" + stored + ".mp4";
        const std::string shipped = ResourceSettings::GetLocalBundlePath(stored);

        std::error_code ec;
        const bool haveCopy = fs::is_regular_file(_videoPath, ec);
        if (shipped.find("://") != std::string::npos || shipped.find(":///") != std::string::npos) {
            // A shipped folder behind a URL is read only when there is no copy yet.
            if (!haveCopy) {
                auto request = engine::net::WebRequest::get(shipped);
                co_await request->send();
                if (request->result() == engine::net::WebResult::Success) {
                    FileTools::CreateDirectory(_videoPath);
                    std::string why;
                    if (!engine::writeFileAtomic(_videoPath, request->data(), &why))
                        LogUtils::LogError("Copy video " + shipped + " to " + _videoPath + " failed: " + why);
                } else {
                    LogUtils::LogWarning("Load video " + shipped + " failed: " + request->error());
                }
            }
        } else {
            // A local shipped file: a copy of another size (an older install's) is replaced.
            const std::uintmax_t shippedSize = fs::file_size(shipped, ec);
            const bool known = !ec;
            const bool copyIsCurrent = haveCopy && (!known || fs::file_size(_videoPath, ec) == shippedSize);
            if (!copyIsCurrent) {
                if (auto bytes = known ? engine::readFile(shipped) : std::nullopt) {
                    FileTools::CreateDirectory(_videoPath);
                    std::string why;
                    if (!engine::writeFileAtomic(_videoPath, *bytes, &why))
                        LogUtils::LogError("Copy video " + shipped + " to " + _videoPath + " failed: " + why);
                } else if (!haveCopy) {
                    LogUtils::LogWarning("Video " + shipped + " cannot be read");
                }
            }
        }
        if (!fs::is_regular_file(_videoPath, ec)) {
            _videoPath = stored;
            player->setLocation(MediaLocation::RelativeToStreamingAssetsFolder);
        }
        LogUtils::Log("Load video from " + _videoPath);
        player->openMedia(player->location(), _videoPath, true);
        player->setLoop(m_Loop);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) Fail(failure, MediaErrorCode::LoadFailed);
}

void VideoListener::OnMediaPlayerEvent(VideoPlayer* _mediaPlayer, MediaPlayerEvent _eventType,
                                       MediaErrorCode _errorCode) {
    switch (_eventType) {
    case MediaPlayerEvent::ReadyToPlay:
        if (VideoPlayer* player = m_mediaPlayer.get()) player->play();
        break;
    case MediaPlayerEvent::FinishedPlaying:
        EventReceiver::OnBoardCast2All(EventNames::VIDEO_PLAY_FINISH, MakeObjectArray());
        break;
    case MediaPlayerEvent::Error:
        Fail(engine::format("video {0} cannot be played: error {1} ({2})", _videoPath, static_cast<int>(_errorCode),
                            _mediaPlayer ? _mediaPlayer->lastErrorText() : std::string()),
             _errorCode);
        break;
    default: break;
    }
}

} // namespace Client::Library

// ---- stored in object templates ----
#include "engine/core/Serialized.h"

VESK_SERIALIZED_COMPONENT(Client::Library::VideoListener, "Client.Library.VideoListener") {
    using Client::Library::VideoListener;
    fields.add("m_videoUrl", &VideoListener::m_videoUrl)
        .add("m_Loop", &VideoListener::m_Loop)
        .add("m_mediaPlayer", &VideoListener::m_mediaPlayer);
}

#pragma once
// Owns the scene's sky: swaps the sky material by name (loaded through the
// asset manager under a group of its own, the previous sky's group released
// after the swap) and sets or animates the sky's "_Exposure" and
// "_Rotation". Scripts decide when the sky changes; nothing in the framework
// calls it. Main thread only.
//
// The sky shown is a copy of the loaded material; the copy it replaces is
// destroyed. Asking for the sky already being loaded does not release that
// sky's group; a load that a newer request overtook does not replace the
// newer sky; a sky that cannot be loaded keeps the current one (logged) and
// still calls the finish callback.
#include "core/Delegates.h"
#include "core/Singleton.h"

#include "engine/render/Material.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine::tween {
class Tween;
}

namespace Client::Library {

class GameSceneManager : public Base::SingletonComponent<GameSceneManager> {
public:
    // Format of a sky's asset group; {0} is the sky's asset name.
    std::string skybox_GroupName = "GameSkyBox_Group_{0}";
    // Asset name of the sky last requested.
    std::string _curSkyBox;
    // The running rotation animation, if any.
    std::shared_ptr<engine::tween::Tween> _tweener;

    static constexpr const char* EXPOSURE = "_Exposure";
    static constexpr const char* ROTATION = "_Rotation";

    void Initialize() override { Init(); }
    void Init() {}

    void SetSkybox(const std::string& _name, EmptyAction onFinished, float _exposure, float _rotation);
    void SetSkyBoxExposure(float _value);
    // Wraps once: above 360 loses 360, then below 0 gains 360.
    void SetSkyBoxRotation(float _value);
    void SetSkyBoxExposureAnim(float _startValue, float _endValue, float _duration, EmptyAction _onFinished);
    void SetSkyBoxRotationAnim(float _deltaValue, float _duration, EmptyAction _onFinished);
    void StopSkyBoxRotationAnim();

    void OnShutdown() override { _curSkyBox.clear(); }
    void OnRestart() override { _curSkyBox.clear(); }

    // The asset group of a sky name.
    std::string GroupOf(const std::string& _name) const;

private:
    // Shows the loaded sky (or keeps the current one when it is missing).
    void SwapSky(const std::string& _name, const std::string& _group, const std::string& _previousGroup,
                 const std::string& _previousName, std::uint64_t _request, const EmptyAction& _onFinished,
                 float _exposure, float _rotation);

    // The sky material this manager made (the copy on show).
    std::shared_ptr<engine::Material> m_skyCopy;
    std::uint64_t m_request = 0; // bumped by every load SetSkybox starts
};

} // namespace Client::Library

/*
 * Loads sky materials by name, shows a private copy of the loaded one and changes or animates its
 * exposure and rotation. SetSkybox records the new name, numbers the request and starts the load;
 * when the load ends, in success or failure, SwapSky decides whether that request still counts.
 * The setters and animations work on whatever sky RenderSettings holds at that moment, so SwapSky
 * installs the copy before it calls them.
 */
#include "resources/GameSceneManager.h"

#include "core/LogUtils.h"
#include "resources/AssetManager.h"

#include "engine/core/Format.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tweens.h"

#include <utility>
#include <vector>

namespace Client::Library {

using engine::RenderSettings;
using VESKUtility::LogUtils;
namespace tw = engine::tween;

// With the default format, "dusk" gives "GameSkyBox_Group_dusk".
std::string GameSceneManager::GroupOf(const std::string& _name) const {
    return engine::format(skybox_GroupName, _name);
}

void GameSceneManager::SetSkybox(const std::string& _name, EmptyAction onFinished, float _exposure, float _rotation) {
    // The name alone is not enough: when RenderSettings holds no sky, the same name is loaded
    // again. In that case the new group and the previous group are equal, which SwapSky has to
    // allow for.
    if (_name == _curSkyBox && RenderSettings::skybox()) {
        SetSkyBoxExposure(_exposure);
        if (onFinished) onFinished();
        return;
    }
    const std::string group = GroupOf(_name);
    // Both previous values must be taken before _curSkyBox is overwritten: the group is released
    // after the swap, and the name is put back if the sky cannot be loaded.
    const std::string previousGroup = GroupOf(_curSkyBox);
    const std::string previousName = _curSkyBox;
    _curSkyBox = _name;
    const std::uint64_t request = ++m_request;

    auto assets = AssetManager::Instance();
    if (!assets) {
        LogUtils::LogError("SetSkybox: no asset manager to load the sky " + _name);
        _curSkyBox = previousName;
        if (onFinished) onFinished();
        return;
    }
    engine::Ref<GameSceneManager> self(this);
    // Shared by both callbacks, so that SwapSky and the finish callback run at most once per load.
    auto ended = std::make_shared<bool>(false);
    auto swap = [=] {
        if (*ended) return;
        *ended = true;
        if (GameSceneManager* m = self.get())
            m->SwapSky(_name, group, previousGroup, previousName, request, onFinished, _exposure, _rotation);
    };
    auto failed = [=](const std::string& error) {
        if (!*ended) LogUtils::LogError("SetSkybox: loading the sky " + _name + " failed: " + error);
        // A failed load goes through SwapSky as well, which restores the name, releases the group
        // and calls the finish callback.
        swap();
    };
    assets->LoadAssets(group, std::vector<std::string>{_name}).Subscribe(nullptr, swap, failed);
}

void GameSceneManager::SwapSky(const std::string& _name, const std::string& _group, const std::string& _previousGroup,
                               const std::string& _previousName, std::uint64_t _request, const EmptyAction& _onFinished,
                               float _exposure, float _rotation) {
    auto assets = AssetManager::Instance();
    if (!assets) {
        if (_onFinished) _onFinished();
        return;
    }
    // Say sky A is shown and B, then C, are requested as 1 and 2. When B arrives, m_request is 2,
    // so B is not shown. C's request knows only B as its predecessor, so A's group has to be
    // released here.
    if (_request != m_request) {
        // A newer request decides the sky. This one's groups go, unless the
        // newer request uses them.
        const std::string current = GroupOf(_curSkyBox);
        if (_group != current) assets->UnloadAssets(_group);
        if (_previousGroup != current && _previousGroup != _group) assets->UnloadAssets(_previousGroup);
        if (_onFinished) _onFinished();
        return;
    }
    std::shared_ptr<engine::Material> cached = assets->GetCachedMaterial(_name);
    if (!cached) {
        LogUtils::LogError("SetSkybox: no sky material " + _name + "; the sky stays as it is");
        if (_group != _previousGroup) assets->UnloadAssets(_group);
        _curSkyBox = _previousName;
        if (_onFinished) _onFinished();
        return;
    }
    // Exposure and rotation are written into the material on show. The copy keeps those writes out
    // of the cached material.
    auto copy = std::make_shared<engine::Material>(*cached);
    RenderSettings::setSkybox(copy);
    // The old copy is destroyed only after the new one is installed, so RenderSettings is not left
    // holding a destroyed material.
    if (auto old = std::exchange(m_skyCopy, copy)) engine::destroy(old.get());
    SetSkyBoxExposure(_exposure);
    SetSkyBoxRotation(_rotation);
    // The group just loaded stays when it is also the previous one.
    if (_previousGroup != _group) assets->UnloadAssets(_previousGroup);
    if (_onFinished) _onFinished();
}

void GameSceneManager::SetSkyBoxExposure(float _value) {
    if (auto sky = RenderSettings::skybox()) sky->setFloat(EXPOSURE, _value);
}

// For example, 370 becomes 10 and -30 becomes 330, while 360 stays 360. One turn is the most it
// corrects: 800 becomes 440.
void GameSceneManager::SetSkyBoxRotation(float _value) {
    auto sky = RenderSettings::skybox();
    if (!sky) return;
    if (_value > 360) _value -= 360;
    if (_value < 0) _value += 360;
    sky->setFloat(ROTATION, _value);
}

void GameSceneManager::SetSkyBoxExposureAnim(float _startValue, float _endValue, float _duration,
                                             EmptyAction _onFinished) {
    // The tween reads and writes this shared number, not the material. Each step looks the sky up
    // again, so after a swap the animation goes on with the new sky.
    auto value = std::make_shared<float>(_startValue);
    auto t = tw::to<float>([value] { return *value; },
                           [value](const float& v) {
                               *value = v;
                               if (auto sky = RenderSettings::skybox()) sky->setFloat(EXPOSURE, v);
                           },
                           _endValue, _duration);
    t->setTarget(static_cast<const engine::Object*>(this));
    if (_onFinished) t->onComplete(std::move(_onFinished));
}

void GameSceneManager::SetSkyBoxRotationAnim(float _deltaValue, float _duration, EmptyAction _onFinished) {
    auto sky = RenderSettings::skybox();
    if (!sky) {
        if (_onFinished) _onFinished();
        return;
    }
    const float start = sky->getFloat(ROTATION);
    // Holds the angle without wrapping. From 350 with a delta of 20 the tween runs to 370, and
    // SetSkyBoxRotation shows that as 10; reading the angle back from the sky would make the tween
    // jump at the wrap.
    auto value = std::make_shared<float>(start);
    engine::Ref<GameSceneManager> self(this);
    auto t = tw::to<float>([value] { return *value; },
                           [value, self](const float& v) {
                               *value = v;
                               if (GameSceneManager* m = self.get()) m->SetSkyBoxRotation(v);
                           },
                           start + _deltaValue, _duration);
    t->setTarget(static_cast<const engine::Object*>(this));
    if (_onFinished) t->onComplete(std::move(_onFinished));
    // Kept for StopSkyBoxRotationAnim. The exposure animation is not stored, so that call does not
    // reach it.
    _tweener = t;
}

void GameSceneManager::StopSkyBoxRotationAnim() {
    if (_tweener) _tweener->kill(false);
}

} // namespace Client::Library

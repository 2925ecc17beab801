#include "core/Screenshot.h"

#include "core/LogUtils.h"
#include "engine/core/FileUtil.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"

using Client::Library::VESKUtility::LogUtils;

void Screenshot::awake() { _root = engine::Ref<engine::SceneObject>(engine::World::instance().find("Role")); }

void Screenshot::update() {
    if (engine::Input::getKeyDown(engine::KeyCode::S)) SaveScreenshot();
}

std::string Screenshot::Folder() { return engine::Application::persistentDataPath() + "/ScreenShot/"; }

std::string Screenshot::SaveScreenshot() {
    engine::SceneObject* root = _root.get();
    if (!root || root->transform()->childCount() == 0) {
        LogUtils::LogError("Screenshot: no \"Role\" object with a child to name the picture");
        return {};
    }
    const std::string child = root->transform()->child(0)->sceneObject()->name();
    const auto first = child.find('_');
    if (first == std::string::npos) {
        LogUtils::LogError("Screenshot: the name " + child + " has no second part");
        return {};
    }
    const auto second = child.find('_', first + 1);
    const std::string name = child.substr(0, first) + "_" + child.substr(first + 1, second - first - 1) + "_ci_C";
    engine::Camera* cam = engine::Camera::main();
    if (!cam) {
        LogUtils::LogError("Screenshot: no main camera");
        return {};
    }
    auto rt = std::make_shared<engine::RenderTexture>(2048, 2048, 0, engine::RenderTextureFormat::ARGBHalf);
    cam->setTargetTexture(rt);
    cam->render();
    engine::RenderTexture::setActive(rt);
    engine::Texture2D tex(rt->width(), rt->height(), engine::TextureFormat::RGB24, false);
    tex.readPixels(engine::Rect(0, 0, static_cast<float>(rt->width()), static_cast<float>(rt->height())), 0, 0);
    tex.apply();
    const auto png = tex.encodeToPNG();
    const std::string path = Folder() + name + ".png";
    std::string error;
    const bool saved = engine::writeFileAtomic(path, std::string(png.begin(), png.end()), &error);
    if (saved) LogUtils::LogFormat("Screenshot saved: {0}", name);
    else LogUtils::LogError("Screenshot: cannot write " + path + ": " + error);
    cam->setTargetTexture(nullptr);
    engine::RenderTexture::setActive(nullptr);
    cam->render();
    return saved ? path : std::string();
}

VESK_SERIALIZED_COMPONENT(Screenshot, "Screenshot") { fields.add("_root", &Screenshot::_root); }

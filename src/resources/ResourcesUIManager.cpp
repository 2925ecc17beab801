#include "resources/ResourcesUIManager.h"

#include "core/LogUtils.h"

#include "engine/core/ObjectTemplate.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Serialized.h"
#include "engine/resources/Resources.h"
#include "engine/ui/RectTransform.h"

#include <glm/gtc/quaternion.hpp>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {

constexpr const char* kClone = "(Clone)";

void dropCloneSuffix(engine::SceneObject* obj) {
    std::string name = obj->name();
    const std::string suffix = kClone;
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        obj->setName(name.substr(0, name.size() - suffix.size()));
}

// Null (and a log line) when the template is missing, damaged or does not build.
engine::SceneObject* instantiateTemplate(const std::string& path, engine::Transform* parent) {
    std::shared_ptr<engine::ObjectTemplate> tmpl = engine::Resources::loadTemplate(path);
    if (!tmpl) {
        LogUtils::LogError("Can't not find prefab:" + path);
        return nullptr;
    }
    try {
        return tmpl->instantiate(parent);
    } catch (const std::exception& e) {
        LogUtils::LogError("Can't not instantiate prefab:" + path + " " + e.what());
        return nullptr;
    }
}

} // namespace

void ResourcesUIManager::LoadDefaultCanvas() {
    if (m_canvasTrans) return;
    engine::SceneObject* canvas = instantiateTemplate(PATH_CANVAS, nullptr);
    if (!canvas) return;
    engine::dontDestroyOnLoad(canvas);
    dropCloneSuffix(canvas);
    m_canvasTrans = engine::Ref<engine::Transform>(canvas->transform());
    m_uiDic.clear();
    m_hiddenUI.clear();
}

engine::Transform* ResourcesUIManager::GetDefaultCanvas() {
    if (!m_canvasTrans) LoadDefaultCanvas();
    return m_canvasTrans.get();
}

void ResourcesUIManager::DestroyDefaultCanvas() {
    if (!m_canvasTrans) return;
    engine::destroy(m_canvasTrans->sceneObject());
    m_canvasTrans = {};
    // The map stays, empty: lookups after this find nothing.
    m_uiDic.clear();
    m_hiddenUI.clear();
}

void ResourcesUIManager::MakeDirectRelation(engine::Transform* _child, engine::Transform* _parent) const {
    _child->setParent(_parent, false);
    _child->setLocalPosition(glm::vec3(0.0f));
    _child->setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    _child->setLocalScale(glm::vec3(1.0f));
    auto* child = dynamic_cast<engine::ui::RectTransform*>(_child);
    auto* parent = dynamic_cast<engine::ui::RectTransform*>(_parent);
    if (child && parent) child->setSizeDelta({child->sizeDelta().x, parent->sizeDelta().y});
}

UIBase* ResourcesUIManager::ShowUI(const std::string& _uiName, const ObjectArrayPtr& _objects) {
    LoadDefaultCanvas();
    if (!m_canvasTrans) return nullptr;
    UIBase* panel = nullptr;
    if (auto it = m_uiDic.find(_uiName); it != m_uiDic.end()) {
        panel = it->second.get();
        if (!panel) m_uiDic.erase(it); // destroyed behind the manager's back
    }
    if (!panel) {
        // A panel closed without destruction comes back instead of a new copy.
        if (auto it = m_hiddenUI.find(_uiName); it != m_hiddenUI.end()) {
            panel = it->second.get();
            m_hiddenUI.erase(it);
            if (panel) m_uiDic[_uiName] = engine::Ref<UIBase>(panel);
        }
    }
    if (!panel) {
        const std::string path = std::string(PATH_PREFABS) + "UI/" + _uiName;
        engine::SceneObject* obj = instantiateTemplate(path, m_canvasTrans.get());
        if (!obj) return nullptr;
        dropCloneSuffix(obj);
        MakeDirectRelation(obj->transform(), m_canvasTrans.get());
        panel = obj->getComponent<UIBase>();
        if (!panel) panel = obj->addComponent<UIBase>();
        panel->m_uiName = _uiName;
        m_uiDic[_uiName] = engine::Ref<UIBase>(panel);
    }
    panel->OnShow(_objects);
    panel->sceneObject()->setActive(true);
    return panel;
}

void ResourcesUIManager::CloseUI(const std::string& _uiName, bool _destroy) {
    auto it = m_uiDic.find(_uiName);
    if (it == m_uiDic.end()) {
        LogUtils::LogError("Can't not find prefab:" + _uiName);
        return;
    }
    engine::Ref<UIBase> ref = it->second;
    m_uiDic.erase(it);
    UIBase* panel = ref.get();
    if (!panel) return;
    if (_destroy) {
        panel->OnClose();
        engine::destroy(panel->sceneObject());
    } else {
        panel->OnHide();
        panel->sceneObject()->setActive(false);
        m_hiddenUI[_uiName] = ref;
    }
}

bool ResourcesUIManager::IsUIExist(const std::string& _uiName) const { return m_uiDic.count(_uiName) != 0; }

std::vector<std::string> ResourcesUIManager::OpenUINames() const {
    std::vector<std::string> out;
    for (const auto& [name, panel] : m_uiDic) out.push_back(name);
    return out;
}

std::vector<std::string> ResourcesUIManager::HiddenUINames() const {
    std::vector<std::string> out;
    for (const auto& [name, panel] : m_hiddenUI) out.push_back(name);
    return out;
}

} // namespace Client::Library

// A panel's template names its panel component; derived panels list this
// one as their base.
VESK_SERIALIZED_COMPONENT(Client::Library::UIBase, "Client.Library.UIBase") {
    fields.add("m_uiName", &Client::Library::UIBase::m_uiName);
}

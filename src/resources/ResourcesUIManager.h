#pragma once
// The few panels shipped inside the app, shown before any bundle is there:
// object templates of the built-in resources folder ("Prefabs/UI/<name>"),
// opened by name under one default canvas ("Prefabs/DefaultCanvas") that
// survives scene loads. Main thread only.
#include "core/ObjectArray.h"
#include "core/Singleton.h"
#include "core/UIBase.h"

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <string>
#include <vector>

#include <tsl/ordered_map.h>

namespace Client::Library {

class ResourcesUIManager : public SingletonScriptable<ResourcesUIManager> {
public:
    static constexpr const char* PATH_PREFABS = "Prefabs/";
    static constexpr const char* PREFAB_CANVAS = "DefaultCanvas";
    static constexpr const char* PATH_CANVAS = "Prefabs/DefaultCanvas";

    void onDestroy() override {}

    // Instantiates the canvas template when no canvas is live.
    void LoadDefaultCanvas();
    engine::Transform* GetDefaultCanvas();
    // Destroys the canvas and every panel under it.
    void DestroyDefaultCanvas();
    // Shows the panel of that name (the open one, the hidden one, or a new
    // instance of its template); null when there is no template.
    UIBase* ShowUI(const std::string& _uiName, const ObjectArrayPtr& _objects);
    // Closes an open panel: destroyed, or hidden and kept for the next ShowUI.
    void CloseUI(const std::string& _uiName, bool _destroy);
    bool IsUIExist(const std::string& _uiName) const;

    // Names of the open panels, in opening order.
    std::vector<std::string> OpenUINames() const;
    // Names of the panels closed without destruction.
    std::vector<std::string> HiddenUINames() const;

private:
    // Places a panel under the canvas with the canvas's height.
    void MakeDirectRelation(engine::Transform* _child, engine::Transform* _parent) const;

    engine::Ref<engine::Transform> m_canvasTrans;
    tsl::ordered_map<std::string, engine::Ref<UIBase>> m_uiDic;
    tsl::ordered_map<std::string, engine::Ref<UIBase>> m_hiddenUI;
};

} // namespace Client::Library

#pragma once
// Base component of every panel the built-in panel manager opens by name.
// The engine's lifecycle drives creation and destruction; the panel manager
// drives showing, hiding and closing. An override calls the base first.
#include "core/ObjectArray.h"

#include "engine/core/Component.h"

#include <string>

namespace Client::Library {

class UIBase : public engine::Component {
public:
    // Name the panel manager opened the panel under (set before OnShow).
    std::string m_uiName;

    // Creation and destruction hooks.
    void awake() override { OnInit(); }
    void onDestroy() override { OnUnInit(); }

    // Wires the panel's widgets; runs once per instance, before the first OnShow.
    virtual void OnInit() {}
    virtual void OnUnInit() {}
    // Each time the panel is shown, with the arguments given to ShowUI.
    virtual void OnShow(const ObjectArrayPtr& args) { (void)args; }
    // Closed without destruction.
    virtual void OnHide() {}
    // Closed with destruction.
    virtual void OnClose() {}
};

} // namespace Client::Library

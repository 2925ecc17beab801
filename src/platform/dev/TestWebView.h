#pragma once
// Development builds only: a test component that shows the web page m_url
// (an http or https address; spaces sent as %20) in a full-screen web view
// made on its first frame.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/devices/WebView.h"

#include <string>

namespace Client::Library {

class TestWebView : public engine::Component {
public:
    std::string m_url;
    engine::Ref<engine::devices::WebView> m_webViewObject;

    void start() override;
};

} // namespace Client::Library

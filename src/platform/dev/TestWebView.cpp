#include "platform/dev/TestWebView.h"

#include "core/LogUtils.h"
#include "platform/WebAddress.h"

#include "engine/core/SceneObject.h"

namespace Client::Library {

void TestWebView::start() {
    auto* go = engine::SceneObject::create("WebViewObject");
    auto* view = go->addComponent<engine::devices::WebView>();
    m_webViewObject.reset(view);
    view->init();
    view->setMargins(0, 0, 0, 0);
    view->setVisibility(true);
    std::string url;
    for (char c : m_url) {
        if (c == ' ') url += "%20";
        else url += c;
    }
    if (WebAddress::IsWebUrl(url)) view->loadURL(url);
    else if (!m_url.empty()) VESKUtility::LogUtils::LogError("TestWebView refused, not an http(s) address: " + m_url);
}

} // namespace Client::Library

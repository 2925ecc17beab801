#include "platform/dev/TestWebView.h"

#include "core/LogUtils.h"
#include "script/OrluHelper.h"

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
    if (OrluHelper::IsWebUrl(url)) view->loadURL(url);
    else if (!m_url.empty()) VESKUtility::LogUtils::LogError("TestWebView refused, not an http(s) address: " + m_url);
}

} // namespace Client::Library

#include "engine/lua/Lua.h"

namespace {
using Client::Library::TestWebView;
VESK_LUA_BINDINGS(bindTestWebView) {
    lua.bindClass<engine::devices::WebView>("Client.Library.WebViewObject")
        .base<engine::Component>()
        .property("visible", &engine::devices::WebView::visible)
        .property("loadedUrls", &engine::devices::WebView::loadedUrls);
    lua.bindClass<TestWebView>("Client.Library.TestWebView")
        .base<engine::Component>()
        .field("m_url", &TestWebView::m_url)
        .field("m_webViewObject", &TestWebView::m_webViewObject);
}
} // namespace


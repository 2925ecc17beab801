#include "platform/dev/TestWebView.h"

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

#include "engine/devices/WebView.h"

#include "engine/core/Log.h"

namespace engine::devices {

namespace {
std::vector<std::string>& allUrls() {
    static std::vector<std::string> v;
    return v;
}
} // namespace

void WebView::init() { m_initialized = true; }
void WebView::setMargins(int left, int top, int right, int bottom) { m_margins = {left, top, right, bottom}; }
void WebView::setVisibility(bool visible) { m_visible = visible; }

void WebView::loadURL(const std::string& url) {
    if (!m_initialized) {
        Log::error("WebView: loadURL before init: " + url);
        return;
    }
    m_loaded.push_back(url);
    allUrls().push_back(url);
    Log::info("WebView: load " + url);
}

const std::vector<std::string>& WebView::allLoadedUrls() { return allUrls(); }
void WebView::resetRecords() { allUrls().clear(); }

} // namespace engine::devices

#pragma once
// The web-view plugin's component: a page shown over the game. The headless
// host shows nothing; it keeps the view's settings and the pages it was asked
// to load. Main thread only.
#include "engine/core/Component.h"

#include <string>
#include <vector>

namespace engine::devices {

class WebView : public Component {
public:
    struct Margins {
        int left = 0, top = 0, right = 0, bottom = 0;
    };

    // Ready for use; no callbacks are kept by the headless view.
    void init();
    bool initialized() const { return m_initialized; }
    void setMargins(int left, int top, int right, int bottom);
    const Margins& margins() const { return m_margins; }
    void setVisibility(bool visible);
    bool visible() const { return m_visible; }
    // Loads the page; before init it is refused with an error log.
    void loadURL(const std::string& url);
    const std::vector<std::string>& loadedUrls() const { return m_loaded; }

    // Every page loaded by any view, in order (for tests and the host log).
    static const std::vector<std::string>& allLoadedUrls();
    static void resetRecords();

private:
    bool m_initialized = false;
    bool m_visible = false;
    Margins m_margins;
    std::vector<std::string> m_loaded;
};

} // namespace engine::devices

// A component hears application focus changes only while it listens; a
// copy of a listener listens to nothing.
#include "engine/ui/UiTestSupport.h"

#include "engine/ui/ApplicationFocus.h"

#include <vector>

using namespace uitest;

TEST_F(UiTest, FocusChangesReachAListenerUntilItStops) {
    std::vector<bool> heard;
    auto listener = std::make_unique<ApplicationFocusListener>();
    listener->listen([&](bool f) { heard.push_back(f); });
    EXPECT_TRUE(listener->listening());
    ApplicationFocusListener copy(*listener);
    EXPECT_FALSE(copy.listening());
    Application::setFocused(false);
    Application::setFocused(true);
    ASSERT_EQ(heard, (std::vector<bool>{false, true}));
    listener->stop();
    Application::setFocused(false);
    EXPECT_EQ(heard.size(), 2u);
    listener->listen([&](bool f) { heard.push_back(f); });
    listener.reset();
    Application::setFocused(true);
    EXPECT_EQ(heard.size(), 2u) << "a destroyed listener hears nothing";
}

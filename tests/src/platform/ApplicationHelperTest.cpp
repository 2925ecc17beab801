// Application focus, pause, quit and the back key reaching four Lua functions.
#include "PlatformTestUtil.h"

using namespace Client::Library;
using engine::Application;
using engine::Input;
using engine::KeyCode;
using platform_test::PlatformTest;

namespace {

// Fixture that subscribes four Lua functions, each adding a word to the global list events. The
// list lives in the Lua state between calls, so later scripts can read what the engine's
// notifications caused.
class ApplicationHelperTest : public PlatformTest {
protected:
    ApplicationHelperTest() {
        helper = ApplicationHelper::Instance();
        resultText(R"(
            events = {}
            local function add(e) events[#events + 1] = e end
            Client.Library.ApplicationHelper.Instance:SetListeners(true,
                function(focus) add("focus:" .. tostring(focus)) end,
                function(pause) add("pause:" .. tostring(pause)) end,
                function() add("quit") end,
                function() add("back") end)
        )");
    }
    // Joins the list in order of arrival, so one comparison checks order and number together. No
    // event gives an empty string.
    std::string events() { return resultText("return table.concat(events, ',')"); }
    ApplicationHelper* helper = nullptr;
};

// No tick lies between the notifications and the check: these four calls reach Lua at once, unlike
// the back key, which is polled per frame.
TEST_F(ApplicationHelperTest, NotificationsReachTheFourLuaFunctions) {
    Application::setFocused(false);
    Application::setFocused(true);
    Application::setPaused(true);
    Application::setPaused(false);
    Application::quitting().emit();
    EXPECT_EQ(events(), "focus:false,focus:true,pause:true,pause:false,quit");
}

TEST_F(ApplicationHelperTest, BackKeyCallsOncePerReleaseInTheFrameOfTheRelease) {
    // One frame passes before the key goes down, so the press is seen as a change from an idle
    // state.
    tick();
    Input::injectKey(KeyCode::Escape, true);
    ticks(5);
    EXPECT_EQ(events(), "") << "held down: nothing";
    Input::injectKey(KeyCode::Escape, false);
    EXPECT_EQ(events(), "") << "shows from the next frame";
    tick();
    EXPECT_EQ(events(), "back");
    ticks(3);
    EXPECT_EQ(events(), "back");
    // A press and a release between two frames: down in one, up in the next.
    Input::injectKey(KeyCode::Escape, true);
    Input::injectKey(KeyCode::Escape, false);
    // The two changes are spread over two frames, so a quick tap is not lost: this tick shows the
    // key as down and adds nothing, the next shows the release and adds the second "back".
    tick();
    EXPECT_EQ(events(), "back");
    tick();
    EXPECT_EQ(events(), "back,back");
    Input::injectKey(KeyCode::A, true);
    Input::injectKey(KeyCode::A, false);
    ticks(2);
    EXPECT_EQ(events(), "back,back") << "other keys do nothing";
}

// With false as the first argument the functions passed are ignored. Each of them would raise an
// error, so one that was kept would show in the log count at the end.
TEST_F(ApplicationHelperTest, UnsubscribingClearsAllFourWhateverIsPassed) {
    resultText(R"(
        local h = Client.Library.ApplicationHelper.Instance
        h:SetListeners(false, function() error("x") end, function() error("x") end,
            function() error("x") end, function() error("x") end)
    )");
    EXPECT_FALSE(helper->ApplicationFocus);
    EXPECT_FALSE(helper->ApplicationPause);
    EXPECT_FALSE(helper->ApplicationQuit);
    EXPECT_FALSE(helper->ApplicationBack);
    Application::setFocused(false);
    Application::setPaused(true);
    Application::quitting().emit();
    tick();
    Input::injectKey(KeyCode::Escape, true);
    tick();
    Input::injectKey(KeyCode::Escape, false);
    tick();
    EXPECT_EQ(events(), "");
    EXPECT_EQ(m_log->count(engine::LogLevel::Error) + m_log->count(engine::LogLevel::Exception), 0);
}

TEST_F(ApplicationHelperTest, FieldsAreSetDirectlyAndAFailingCallbackIsLogged) {
    resultText(R"(
        local h = Client.Library.ApplicationHelper.Instance
        h.ApplicationFocus = nil
        h.ApplicationPause = function(p) error("pause handler broke") end
    )");
    Application::setFocused(false);
    // The error stays inside the notification: it is logged once as an exception and does not
    // reach the engine's caller or disturb the other callbacks. Focus was set to nil, so the call
    // before this one adds nothing.
    Application::setPaused(true);
    EXPECT_EQ(events(), "");
    EXPECT_EQ(m_log->count(engine::LogLevel::Exception, "pause handler broke"), 1);
    Application::quitting().emit();
    EXPECT_EQ(events(), "quit") << "the other callbacks still run";
}

TEST_F(ApplicationHelperTest, DestroyedHelperHearsNothing) {
    engine::destroy(helper->sceneObject());
    // The tick lets the destruction take effect before the notifications are sent.
    tick();
    Application::setFocused(false);
    Application::quitting().emit();
    EXPECT_EQ(events(), "");
    // An empty subscriber list shows that the helper removed itself, not just that its callback
    // did nothing.
    EXPECT_EQ(Application::focusChanged().size(), 0u);
}

} // namespace

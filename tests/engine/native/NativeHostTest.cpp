// The native host stand-in and the by-name message delivery.
#include "support/engine/EngineFixture.h"

#include "engine/async/Scheduler.h"
#include "engine/core/SceneObject.h"
#include "engine/native/NativeHost.h"
#include "engine/runtime/Messages.h"

#include <stdexcept>
#include <thread>

using engine::LogLevel;
using engine::Messages;
using engine::native::FunctionBackend;
using engine::native::NativeError;
using engine::native::NativeHost;

namespace {

class Receiver : public engine::Component {
public:
    std::vector<std::string> got;
    void OnText(const std::string& s) { got.push_back("text:" + s); }
    void OnAny(const std::any& a) { got.push_back(a.has_value() ? "any" : "empty"); }
    void Ping() { got.push_back("ping"); }
    void Fail(const std::string&) { throw std::runtime_error("receiver broke"); }
};
class Other : public engine::Component {
public:
    std::vector<std::string> got;
    void OnText(const std::string& s) { got.push_back("other:" + s); }
};

const bool g_registered = [] {
    Messages::registerMethod<Receiver>("OnText", &Receiver::OnText);
    Messages::registerMethod<Receiver>("OnAny", &Receiver::OnAny);
    Messages::registerMethod<Receiver>("Ping", &Receiver::Ping);
    Messages::registerMethod<Receiver>("Fail", &Receiver::Fail);
    Messages::registerMethod<Other>("OnText", &Other::OnText);
    return true;
}();

class NativeHostTest : public vesk::testing::EngineTest {
protected:
    NativeHostTest() { NativeHost::reset(); }
    ~NativeHostTest() override { NativeHost::reset(); }
};

TEST_F(NativeHostTest, WithoutANativeLayerEveryCallFails) {
    auto& b = NativeHost::backend();
    EXPECT_THROW(b.currentActivity(), NativeError);
}

TEST_F(NativeHostTest, AFunctionBackendAnswersByMethodName) {
    auto backend = std::make_shared<FunctionBackend>(
        [](const std::string& m, const std::vector<std::string>& args) -> std::optional<std::string> {
            if (m == "none") return std::nullopt;
            if (m == "boom") throw NativeError("java.lang.NoSuchMethodError");
            return m + "/" + std::to_string(args.size());
        });
    NativeHost::setBackend(backend);
    auto activity = NativeHost::backend().currentActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(NativeHost::backend().callString(*activity, "m", {"a", "b"}), "m/2");
    EXPECT_EQ(NativeHost::backend().callString(*activity, "none", {}), std::nullopt);
    EXPECT_THROW(NativeHost::backend().callString(*activity, "boom", {}), NativeError);
    EXPECT_EQ(backend->activityLookups(), 1);
    NativeHost::setBackend(nullptr);
    EXPECT_THROW(NativeHost::backend().currentActivity(), NativeError) << "null puts the failing default back";
}

TEST_F(NativeHostTest, MessagesReachEveryComponentWithTheMethod) {
    (void)g_registered;
    auto* go = engine::SceneObject::create("[Bridge]");
    auto* r = go->addComponent<Receiver>();
    auto* o = go->addComponent<Other>();
    NativeHost::deliver("[Bridge]", "OnText", "hello");
    EXPECT_EQ(r->got, (std::vector<std::string>{"text:hello"}));
    EXPECT_EQ(o->got, (std::vector<std::string>{"other:hello"}));
    EXPECT_EQ(Messages::send(*go, "OnAny", std::any(3)), 1);
    EXPECT_EQ(Messages::send(*go, "Ping"), 1);
    r->setEnabled(false);
    EXPECT_EQ(Messages::send(*go, "Ping"), 1) << "a disabled component still receives";
    EXPECT_EQ(r->got.back(), "ping");
}

TEST_F(NativeHostTest, UndeliverableMessagesAreLogged) {
    auto* go = engine::SceneObject::create("[Bridge]");
    auto* r = go->addComponent<Receiver>();
    NativeHost::deliver("[Nobody]", "OnText", "x");
    EXPECT_EQ(m_log->count(LogLevel::Warning, "SendMessage: object [Nobody] not found!"), 1);
    EXPECT_EQ(Messages::send(*go, "Unknown"), 0);
    EXPECT_EQ(m_log->count(LogLevel::Error, "SendMessage Unknown has no receiver!"), 1);
    EXPECT_EQ(Messages::send(*go, "Unknown", {}, false), 0);
    EXPECT_EQ(m_log->count(LogLevel::Error, "has no receiver"), 1) << "not asked to require one";
    Messages::send(*go, "OnText", std::any(42));
    EXPECT_EQ(m_log->count(LogLevel::Exception, "where std::string") +
                  m_log->count(LogLevel::Exception, "where std::__cxx11::basic_string"),
              1)
        << "an argument of the wrong kind";
    go->setActive(false);
    NativeHost::deliver("[Bridge]", "OnText", "hidden");
    EXPECT_TRUE(r->got.empty()) << "inactive objects receive nothing";
}

TEST_F(NativeHostTest, AFailingReceiverDoesNotStopTheOthers) {
    auto* go = engine::SceneObject::create("[Bridge]");
    auto* a = go->addComponent<Receiver>();
    auto* b = go->addComponent<Receiver>();
    EXPECT_EQ(Messages::send(*go, "Fail", std::any(std::string("x"))), 2);
    EXPECT_EQ(m_log->count(LogLevel::Exception, "receiver broke"), 2);
    (void)a;
    (void)b;
}

TEST_F(NativeHostTest, PostedMessagesArriveOnTheMainThread) {
    engine::async::Scheduler::instance().attach(*m_runtime);
    auto* go = engine::SceneObject::create("[Bridge]");
    auto* r = go->addComponent<Receiver>();
    std::thread t([] {
        for (int i = 0; i < 3; ++i) NativeHost::post("[Bridge]", "OnText", std::to_string(i));
    });
    t.join();
    EXPECT_TRUE(r->got.empty());
    for (int i = 0; i < 3 && r->got.size() < 3; ++i) tick();
    EXPECT_EQ(r->got, (std::vector<std::string>{"text:0", "text:1", "text:2"})) << "in the order posted";
}

} // namespace

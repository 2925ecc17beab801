#include "engine/native/NativeHost.h"

#include "engine/async/Scheduler.h"
#include "engine/runtime/Messages.h"

namespace engine::native {

namespace {
// No native layer on this platform.
class AbsentBackend : public NativeBackend {
public:
    std::shared_ptr<NativeObject> currentActivity() override {
        throw NativeError("no native host layer on this platform: the host activity cannot be found");
    }
    std::optional<std::string> callString(NativeObject&, const std::string& method,
                                          const std::vector<std::string>&) override {
        throw NativeError("no native host layer on this platform: cannot call " + method);
    }
};

std::shared_ptr<NativeBackend>& current() {
    static std::shared_ptr<NativeBackend> b = std::make_shared<AbsentBackend>();
    return b;
}

class FunctionActivity : public NativeObject {};
} // namespace

std::shared_ptr<NativeObject> FunctionBackend::currentActivity() {
    ++m_lookups;
    return std::make_shared<FunctionActivity>();
}

std::optional<std::string> FunctionBackend::callString(NativeObject&, const std::string& method,
                                                       const std::vector<std::string>& args) {
    if (!m_answer) throw NativeError("no answer for " + method);
    return m_answer(method, args);
}

NativeBackend& NativeHost::backend() { return *current(); }

void NativeHost::setBackend(std::shared_ptr<NativeBackend> backend) {
    current() = backend ? std::move(backend) : std::make_shared<AbsentBackend>();
}

void NativeHost::deliver(const std::string& objectName, const std::string& method, const std::string& text) {
    Messages::sendTo(objectName, method, std::any(text));
}

void NativeHost::post(const std::string& objectName, const std::string& method, const std::string& text) {
    engine::async::postToMainThread([objectName, method, text] { deliver(objectName, method, text); });
}

void NativeHost::reset() { setBackend(nullptr); }

} // namespace engine::native

#pragma once
// The native host stand-in: the road between the framework and the host
// app's native layer (the activity and the publisher's SDK on a phone).
//
// Outward, a backend finds the host's current activity and calls a method of
// it by name with text arguments; the answer is text or nothing. Any failure
// throws NativeError. The default backend is that of a platform without a
// native layer: finding the activity always fails. Tests and desktop runs
// put a backend of their own in.
//
// Inward, the native layer sends text messages to a scene object by the
// object's name and a method name; they reach the object's components
// through the by-name delivery (engine::Messages) on the main thread.
// deliver() runs at once and must be called on the main thread; post() may
// be called from any thread and runs when the main-thread queue is drained.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::native {

class NativeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object of the native layer.
class NativeObject {
public:
    virtual ~NativeObject() = default;
};

class NativeBackend {
public:
    virtual ~NativeBackend() = default;
    // The host's current activity.
    virtual std::shared_ptr<NativeObject> currentActivity() = 0;
    // Calls method on target; nullopt when the method answers nothing.
    virtual std::optional<std::string> callString(NativeObject& target, const std::string& method,
                                                  const std::vector<std::string>& args) = 0;
};

// A backend answered by one function (a test's script, a desktop substitute).
class FunctionBackend : public NativeBackend {
public:
    using Answer =
        std::function<std::optional<std::string>(const std::string& method, const std::vector<std::string>& args)>;
    explicit FunctionBackend(Answer answer) : m_answer(std::move(answer)) {}
    std::shared_ptr<NativeObject> currentActivity() override;
    std::optional<std::string> callString(NativeObject& target, const std::string& method,
                                          const std::vector<std::string>& args) override;
    int activityLookups() const { return m_lookups; }

private:
    Answer m_answer;
    int m_lookups = 0;
};

class NativeHost {
public:
    static NativeBackend& backend();
    // Null puts the default (failing) backend back.
    static void setBackend(std::shared_ptr<NativeBackend> backend);

    static void deliver(const std::string& objectName, const std::string& method, const std::string& text);
    static void post(const std::string& objectName, const std::string& method, const std::string& text);

    static void reset();
};

} // namespace engine::native

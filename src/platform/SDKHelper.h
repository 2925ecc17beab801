#pragma once
// The one road between the framework and the native layer with the
// publisher's SDK. Outward: a named native method with text arguments,
// answered at once (GetProperty, Call) or later by a reply message
// (CallAsync). Inward: the native layer sends text messages by name to this
// component's scene object "[SDKHelper]": replies ("<action>Finished*f1*f2")
// to OnNativeMsg, and calls the SDK starts ("<name>Call*rest") to
// OnNativeCall, which hands them to the Lua entry "OnNativeCall".
//
// A reply belongs to a pending CallAsync when it is exactly the reply name
// or the reply name followed by '*'. A failed native call is logged and
// answers ""; a CallAsync whose call failed gets an empty field list at
// once instead of waiting for a reply that never comes. Main thread only.
#include "core/Singleton.h"

#include "engine/async/Observable.h"
#include "engine/native/NativeHost.h"

#include <tsl/ordered_map.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Client::Library {

class SDKHelper : public Base::SingletonComponent<SDKHelper> {
public:
    static constexpr char DELIMETER_DATA = '*';
    static constexpr const char* POSTFIX_MSG = "Finished";
    static constexpr const char* EMPTY_STRING = "";
    static constexpr const char* POSTFIX_CALL = "Call";

    using ReplyAction = std::function<void(const std::vector<std::string>& _fields)>;

    // The SDK's answer to the action (nothing when it answers nothing; "" on failure).
    static std::optional<std::string> GetProperty(const std::string& _name, const std::vector<std::string>& _args);
    // Sends the action and drops the answer.
    static void Call(const std::string& _actionName, const std::vector<std::string>& _args);
    // Sends the action; _callback gets the fields of its first reply once.
    // A newer CallAsync of the same action replaces a pending one.
    static void CallAsync(const std::string& _funcName, ReplyAction _callback, const std::vector<std::string>& _args);

    // Inward entries (by-name delivery).
    void OnNativeMsg(const std::string& _args);
    void OnNativeCall(const std::string& args);

    void DeInit();

    void Initialize() override {}
    void OnShutdown() override { DeInit(); }
    void OnRestart() override { DeInit(); }

    // Actions with a reply subscription kept (pending or done), in order.
    std::vector<std::string> SubscribedActions() const;
    // Forgets the kept activity (tests).
    static void ResetActivityForTests();

private:
    // The answer, or nothing at all when the call failed (logged).
    static std::optional<std::optional<std::string>> TryCall(const std::string& actionName,
                                                             const std::vector<std::string>& args);
    static std::string _Call(const std::string& actionName, const std::vector<std::string>& args);
    static std::optional<std::string> DoGetProperty(const std::string& actionName,
                                                    const std::vector<std::string>& args);
    engine::rx::Observable<std::string> DoCallAsync(const std::string& _actionName);
    static std::string GetMsgName(const std::string& _actionName) { return _actionName + POSTFIX_MSG; }
    static std::string Array2String(const std::vector<std::string>& _args);

    static inline std::shared_ptr<engine::native::NativeObject> m_activity;
    engine::rx::Subject<std::string> _msgPublisher;
    tsl::ordered_map<std::string, engine::rx::Disposable> msgSubs;
};

} // namespace Client::Library

#include "platform/SDKHelper.h"

#include "platform/ILuaEntryCaller.h"

#include "engine/runtime/Messages.h"

#include <exception>

namespace Client::Library {

using VESKUtility::LogUtils;

namespace {
const bool g_messages = [] {
    engine::Messages::registerMethod<SDKHelper>("OnNativeMsg", &SDKHelper::OnNativeMsg);
    engine::Messages::registerMethod<SDKHelper>("OnNativeCall", &SDKHelper::OnNativeCall);
    return true;
}();

std::string trimDelimiters(const std::string& s) {
    std::size_t b = s.find_first_not_of(SDKHelper::DELIMETER_DATA);
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(SDKHelper::DELIMETER_DATA);
    return s.substr(b, e - b + 1);
}

// Every piece between delimiters, empty pieces kept ("" gives one empty piece).
std::vector<std::string> splitAll(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(SDKHelper::DELIMETER_DATA, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
} // namespace

std::optional<std::optional<std::string>> SDKHelper::TryCall(const std::string& actionName,
                                                             const std::vector<std::string>& args) {
    (void)g_messages;
    try {
        auto& backend = engine::native::NativeHost::backend();
        if (!m_activity) m_activity = backend.currentActivity();
        return backend.callString(*m_activity, actionName, args);
    } catch (const std::exception& e) {
        LogUtils::LogError(engine::typeNameOf(typeid(e)) + ": " + e.what());
    } catch (...) {
        LogUtils::LogError("native call " + actionName + " failed");
    }
    return std::nullopt;
}

std::string SDKHelper::_Call(const std::string& actionName, const std::vector<std::string>& args) {
    auto answer = TryCall(actionName, args);
    return answer ? answer->value_or("") : std::string(EMPTY_STRING);
}

std::optional<std::string> SDKHelper::DoGetProperty(const std::string& actionName,
                                                    const std::vector<std::string>& args) {
    auto answer = TryCall(actionName, args);
    if (!answer) return std::string(EMPTY_STRING);
    return *answer;
}

std::optional<std::string> SDKHelper::GetProperty(const std::string& _name, const std::vector<std::string>& _args) {
    Instance();
    return DoGetProperty(_name, _args);
}

void SDKHelper::Call(const std::string& _actionName, const std::vector<std::string>& _args) {
    Instance();
    _Call(_actionName, _args);
}

engine::rx::Observable<std::string> SDKHelper::DoCallAsync(const std::string& _actionName) {
    std::string name = GetMsgName(_actionName);
    return _msgPublisher.asObservable()
        .where([name](const std::string& msg) {
            // The whole reply name, then a field separator or the end.
            return msg.compare(0, name.size(), name) == 0 &&
                   (msg.size() == name.size() || msg[name.size()] == DELIMETER_DATA);
        })
        .first();
}

void SDKHelper::CallAsync(const std::string& _funcName, ReplyAction _callback, const std::vector<std::string>& _args) {
    SDKHelper* self = Instance();
    if (!self) return;
    auto callback = std::make_shared<ReplyAction>(std::move(_callback));
    auto answered = std::make_shared<bool>(false);
    if (auto it = self->msgSubs.find(_funcName); it != self->msgSubs.end()) {
        it->second.dispose();
        self->msgSubs.erase(it);
    }
    std::size_t prefix = GetMsgName(_funcName).size();
    auto sub = self->DoCallAsync(_funcName).subscribe([callback, answered, prefix](const std::string& msg) {
        *answered = true;
        auto fields = splitAll(trimDelimiters(msg.substr(prefix)));
        if (*callback) (*callback)(fields);
    });
    self->msgSubs[_funcName] = sub;
    // Sent only now: a reply delivered while the call runs is caught.
    if (!TryCall(_funcName, _args) && !*answered) {
        sub.dispose();
        // Ours only: a CallAsync made during the call may have replaced it.
        if (auto it = self->msgSubs.find(_funcName); it != self->msgSubs.end() && it->second.isDisposed())
            self->msgSubs.erase(it);
        if (*callback) (*callback)({});
    }
}

void SDKHelper::OnNativeMsg(const std::string& _args) {
    if (_args.empty()) return;
    _msgPublisher.onNext(_args);
}

void SDKHelper::OnNativeCall(const std::string& args) {
    if (args.empty()) return;
    std::string trimmed = trimDelimiters(args);
    std::size_t at = trimmed.find(DELIMETER_DATA);
    std::string head = at == std::string::npos ? trimmed : trimmed.substr(0, at);
    std::string rest = at == std::string::npos ? std::string() : trimmed.substr(at + 1);
    if (!endsWith(head, POSTFIX_CALL)) return;
    head.resize(head.size() - 4);
    ILuaEntryCaller::Call("OnNativeCall", head + DELIMETER_DATA + rest);
}

void SDKHelper::DeInit() {
    for (auto& [name, sub] : msgSubs) sub.dispose();
    msgSubs.clear();
    _msgPublisher = engine::rx::Subject<std::string>();
}

std::vector<std::string> SDKHelper::SubscribedActions() const {
    std::vector<std::string> out;
    for (auto& [name, sub] : msgSubs) out.push_back(name);
    return out;
}

void SDKHelper::ResetActivityForTests() { m_activity.reset(); }

std::string SDKHelper::Array2String(const std::vector<std::string>& _args) {
    std::string s;
    for (auto& a : _args) s += a;
    return s;
}

} // namespace Client::Library

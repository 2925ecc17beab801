#include "platform/dev/DesktopSDK.h"

#include "core/LogUtils.h"
#include "platform/IGmPaySender.h"
#include "platform/NativeDataWrapper.h"
#include "platform/SDKHelper.h"
#include "platform/WebAddress.h"
#include "platform/dev/DevSDKHelper.h"
#include "platform/dev/WindowsSDKHelper.h"

#include "engine/native/NativeHost.h"
#include "engine/runtime/Application.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace Client::Library::detail {

namespace {
using VESKUtility::LogUtils;
const char* const BRIDGE = "[SDKHelper]";

void bridgeCall(const std::string& text) {
    SDKHelper::Instance();
    engine::native::NativeHost::deliver(BRIDGE, "OnNativeCall", text);
}
void bridgeReply(const std::string& text) {
    SDKHelper::Instance();
    engine::native::NativeHost::deliver(BRIDGE, "OnNativeMsg", text);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

const std::string& field(const std::vector<std::string>& list, std::size_t index, const char* what) {
    if (index >= list.size()) throw std::out_of_range(std::string("Pay: the payment text has no ") + what + " field");
    return list[index];
}

// A decimal integer, blanks around it and a sign allowed.
int decimal(const std::string& text, const char* what) {
    std::size_t b = 0, e = text.size();
    while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
    if (b < e && text[b] == '+') ++b;
    int v = 0;
    auto [end, ec] = std::from_chars(text.data() + b, text.data() + e, v);
    if (b == e || ec != std::errc() || end != text.data() + e)
        throw std::invalid_argument(std::string("Pay: the ") + what + " '" + text + "' is not a decimal integer");
    return v;
}

void pay(const std::vector<std::string>& args) {
    if (args.empty()) throw std::out_of_range("Pay: no payment text");
    const std::string& text = args[0];
    auto a = split(text, '*');
    auto b = split(text, ';');
    GmPayFields fields;
    fields.activityId = decimal(field(b, 3, "activity"), "activity id");
    fields.payId = decimal(field(a, 8, "pay id"), "pay id");
    fields.orderId = field(a, 3, "order id");
    fields.money = decimal(field(a, 5, "money"), "money");
    IGmPaySender* sender = IGmPaySender::Installed();
    if (!sender) {
        LogUtils::LogError("Pay: no HTTP service to send the test payment to gmPay");
        return;
    }
    std::string orderId = fields.orderId;
    sender->SendGmPay(fields, [orderId] { bridgeReply("PayFinished*" + orderId); });
}

void openUpdatePage(const std::vector<std::string>& args) {
    if (args.empty()) throw std::out_of_range("GameUpdate: no address given");
    if (!WebAddress::IsWebUrl(args[0])) {
        LogUtils::LogError("GameUpdate refused, not an http(s) address: " + args[0]);
        return;
    }
    engine::Application::openURL(args[0]);
}
} // namespace

std::string DesktopSDKCall(const std::string& _actionName, const std::vector<std::string>& _args, bool windows) {
    const std::string& a = _actionName;
    if (a == "Exit") bridgeCall("ExitCall");
    else if (a == "ShowExitDialog") {
        if (windows) bridgeCall("ShowExitDialogCall");
    } else if (a == "AccountLogin") bridgeCall("LocalAccountLoginCall");
    else if (a == "AccountLogout") {
        if (windows) bridgeCall("AccountLogoutCall");
    } else if (a == "VerifyRealName") bridgeReply("VerifyRealNameFinished*18*1");
    else if (a == "AuthRealName") bridgeReply("AuthRealNameFinished*18*1");
    else if (a == "UDID") return NativeDataWrapper::GUID();
    else if (a == "InfoGetFreeDiskSpace") return "8192";
    else if (a == "zoneTag") return "valmora";
    else if (a == "GameUpdate") openUpdatePage(_args);
    else if (a == "Pay") pay(_args);
    return "";
}

} // namespace Client::Library::detail

namespace Client::Library {

std::string DevSDKHelper::Call(const std::string& _actionName, const std::vector<std::string>& _args) {
    return detail::DesktopSDKCall(_actionName, _args, false);
}
void DevSDKHelper::InstallAsBackend() {
    engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
        [](const std::string& m, const std::vector<std::string>& args) -> std::optional<std::string> {
            return Call(m, args);
        }));
}

std::string WindowsSDKHelper::Call(const std::string& _actionName, const std::vector<std::string>& _args) {
    return detail::DesktopSDKCall(_actionName, _args, true);
}
void WindowsSDKHelper::InstallAsBackend() {
    engine::native::NativeHost::setBackend(std::make_shared<engine::native::FunctionBackend>(
        [](const std::string& m, const std::vector<std::string>& args) -> std::optional<std::string> {
            return Call(m, args);
        }));
}

} // namespace Client::Library

#pragma once
// Development builds only: the SDK substitutes of desktop runs. They answer
// the SDK actions Lua sends and imitate the native layer's replies and calls
// by delivering the same texts to the bridge's scene object "[SDKHelper]".
#include <string>
#include <vector>

namespace Client::Library::detail {

// One substitute's answer to an action; windows adds the dialogs and logout
// the development one leaves out.
std::string DesktopSDKCall(const std::string& _actionName, const std::vector<std::string>& _args, bool windows);

} // namespace Client::Library::detail

#pragma once
// Callback types shared across the framework.
#include <functional>
#include <string>

namespace Client::Library {

using ActionDelegate = std::function<void()>;
using EmptyAction = std::function<void()>;
using BoolAction = std::function<void(bool)>;
using StringAction = std::function<void(const std::string&)>;
using NumberAction = std::function<void(float)>;
using ActionIntDelegate = std::function<void(int)>;
using ExceptionAction = std::function<void(int code, const std::string& msg)>;
using progressDelegate = std::function<void(float progress)>;
using AnimationEventDelegate = std::function<void(int hashName, const std::string& event)>;
using OnMsgReceivedAction = std::function<void(const std::string& content)>;

} // namespace Client::Library

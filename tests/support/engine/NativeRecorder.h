#pragma once
// The native SDK host's backend in tests: every call recorded in order and
// answered by a function (an empty answer when the test sets none);
// installed while the object lives.
#include "engine/native/NativeHost.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vesk::testing {

struct NativeRecorder {
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    std::vector<Call> calls;
    std::function<std::optional<std::string>(const std::string&, const std::vector<std::string>&)> answer;
    std::shared_ptr<engine::native::FunctionBackend> backend;

    NativeRecorder();
    ~NativeRecorder();
    NativeRecorder(const NativeRecorder&) = delete;
    NativeRecorder& operator=(const NativeRecorder&) = delete;
    int count(const std::string& method) const;
    // The methods called, in order.
    std::vector<std::string> methods() const;
};

} // namespace vesk::testing

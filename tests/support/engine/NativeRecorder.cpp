#include "support/engine/NativeRecorder.h"

namespace vesk::testing {

NativeRecorder::NativeRecorder() {
    backend = std::make_shared<engine::native::FunctionBackend>(
        [this](const std::string& m, const std::vector<std::string>& a) -> std::optional<std::string> {
            calls.push_back({m, a});
            if (!answer) return std::string();
            return answer(m, a);
        });
    engine::native::NativeHost::setBackend(backend);
}

NativeRecorder::~NativeRecorder() { engine::native::NativeHost::setBackend(nullptr); }

int NativeRecorder::count(const std::string& method) const {
    int n = 0;
    for (auto& c : calls) n += c.method == method;
    return n;
}

std::vector<std::string> NativeRecorder::methods() const {
    std::vector<std::string> out;
    for (auto& c : calls) out.push_back(c.method);
    return out;
}

} // namespace vesk::testing

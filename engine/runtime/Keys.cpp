#include "engine/runtime/Keys.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace engine {

namespace {
struct KeyState {
    std::set<int> held;
    std::set<int> down; // this frame
    std::set<int> up;   // this frame
    std::vector<std::pair<int, bool>> queued;
};
KeyState& keys() {
    static KeyState s;
    return s;
}
} // namespace

void Keys::press(int code) { keys().queued.emplace_back(code, true); }
void Keys::release(int code) { keys().queued.emplace_back(code, false); }

bool Keys::getKey(int code) { return keys().held.count(code) != 0; }
bool Keys::getKeyDown(int code) { return keys().down.count(code) != 0; }
bool Keys::getKeyUp(int code) { return keys().up.count(code) != 0; }

void Keys::beginFrame() {
    auto& k = keys();
    k.down.clear();
    k.up.clear();
    std::set<int> changed;
    std::size_t i = 0;
    for (; i < k.queued.size(); ++i) {
        auto [code, pressed] = k.queued[i];
        if (changed.count(code)) break; // the rest waits for the next frame
        bool isHeld = k.held.count(code) != 0;
        if (pressed == isHeld) continue; // no change (a repeat press, a release of an idle key)
        changed.insert(code);
        if (pressed) {
            k.held.insert(code);
            k.down.insert(code);
        } else {
            k.held.erase(code);
            k.up.insert(code);
        }
    }
    k.queued.erase(k.queued.begin(), k.queued.begin() + static_cast<std::ptrdiff_t>(i));
}

void Keys::reset() { keys() = KeyState{}; }

} // namespace engine

#pragma once
// UiEvent: an ordered list of listeners (button clicks, toggle changes).
// Listeners run in the order they were added; one added while the event
// runs waits for the next invoke, one removed while it runs is skipped.
// Held by std::shared_ptr so that scripts can keep it.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

template <typename... Args>
class UiEvent : public std::enable_shared_from_this<UiEvent<Args...>> {
public:
    using Listener = std::function<void(Args...)>;

    // Returns the listener's id. A tag lets a caller find the listener
    // again by something of its own (a script function).
    int addListener(Listener fn, std::shared_ptr<void> tag = nullptr) {
        int id = ++m_lastId;
        m_entries.push_back({id, std::move(fn), std::move(tag)});
        return id;
    }
    bool removeListener(int id) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->id == id) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    // Removes the first listener whose tag matches.
    template <typename Pred>
    bool removeListenerIf(Pred pred) {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->tag && pred(it->tag)) {
                m_entries.erase(it);
                return true;
            }
        return false;
    }
    void removeAllListeners() { m_entries.clear(); }
    int listenerCount() const { return static_cast<int>(m_entries.size()); }

    void invoke(Args... args) {
        auto snapshot = m_entries;
        for (auto& e : snapshot)
            if (e.fn && contains(e.id)) e.fn(args...);
    }

private:
    struct Entry {
        int id;
        Listener fn;
        std::shared_ptr<void> tag;
    };
    bool contains(int id) const {
        for (const auto& e : m_entries)
            if (e.id == id) return true;
        return false;
    }
    std::vector<Entry> m_entries;
    int m_lastId = 0;
};

} // namespace engine::ui

#pragma once
// A list of callbacks with subscription ids, fired in subscription order.
// Handlers may subscribe or unsubscribe while the signal fires.
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

    int subscribe(Handler handler) {
        int id = ++m_lastId;
        m_handlers.emplace_back(id, std::move(handler));
        return id;
    }
    bool unsubscribe(int id) {
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it)
            if (it->first == id) {
                m_handlers.erase(it);
                return true;
            }
        return false;
    }
    void clear() { m_handlers.clear(); }
    std::size_t size() const { return m_handlers.size(); }

    void emit(Args... args) {
        auto copy = m_handlers; // handlers may change the list
        for (auto& [id, h] : copy)
            if (h && contains(id)) h(args...);
    }

private:
    bool contains(int id) const {
        for (auto& p : m_handlers)
            if (p.first == id) return true;
        return false;
    }
    std::vector<std::pair<int, Handler>> m_handlers;
    int m_lastId = 0;
};

} // namespace engine

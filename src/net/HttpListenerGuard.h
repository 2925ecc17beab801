#pragma once
// Calls into listeners that Lua (or other code) set: an error is logged with
// its Lua traceback when it has one, and the caller goes on.
#include <exception>
#include <functional>
#include <type_traits>
#include <string>
#include <utility>

namespace Client::Library::detail {

// Logs "<where>: <message>" and the traceback of a Lua error.
void LogListenerError(const std::string& where, const std::exception& error);

template <typename F, typename... A>
void CallListener(const F& listener, const std::string& where, A&&... args) {
    if (!listener) return;
    try {
        listener(std::forward<A>(args)...);
    } catch (const std::exception& e) {
        LogListenerError(where, e);
    }
}

// A listener behind the same guard; an empty one stays empty.
template <typename R, typename... A>
std::function<R(A...)> Guarded(std::function<R(A...)> fn, std::string where) {
    if (!fn) return fn;
    return [fn = std::move(fn), where = std::move(where)](A... args) -> R {
        try {
            return fn(std::forward<A>(args)...);
        } catch (const std::exception& e) {
            LogListenerError(where, e);
            if constexpr (!std::is_void_v<R>) return R{};
        }
    };
}

} // namespace Client::Library::detail

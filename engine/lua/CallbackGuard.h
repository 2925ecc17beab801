#pragma once
// Calls into callbacks that scripts (or other code) handed over. Whatever a
// callback throws (a Lua error with its traceback, another C++ exception,
// anything else) is caught where it is called and written to the error log
// as "<where>: <message>"; the caller goes on with the callback's empty
// answer, so one failing handler stops neither the others nor the frame.
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace engine::lua {

class CallbackGuard {
public:
    // Writes "<where>: <message>" of the caught exception to the error log: a
    // Lua error's message ends with its traceback, an exception of no
    // std::exception type reads "unknown exception".
    static void logError(const std::string& where, std::exception_ptr error);

    // Calls fn with the arguments when it is set. `where` is the text, or a
    // function returning it: then the text is made only when fn fails.
    template <typename F, typename W, typename... A>
    static void call(const F& fn, const W& where, A&&... args) {
        if constexpr (std::is_constructible_v<bool, const F&>) {
            if (!fn) return;
        }
        try {
            fn(std::forward<A>(args)...);
        } catch (...) {
            if constexpr (std::is_invocable_v<const W&>) logError(where(), std::current_exception());
            else logError(where, std::current_exception());
        }
    }

    // fn behind the guard; an empty fn stays empty.
    template <typename R, typename... A>
    static std::function<R(A...)> wrap(std::function<R(A...)> fn, std::string where) {
        if (!fn) return fn;
        return [fn = std::move(fn), where = std::move(where)](A... args) -> R {
            try {
                return fn(std::forward<A>(args)...);
            } catch (...) {
                logError(where, std::current_exception());
                if constexpr (!std::is_void_v<R>) return R{};
            }
        };
    }
};

} // namespace engine::lua

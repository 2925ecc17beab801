#pragma once
// Lua functions handed to framework code as callbacks. A Lua error raised in
// one is caught where the framework calls it, logged with its Lua traceback,
// and the caller goes on with the callback's empty answer, so one failing
// handler neither stops the others nor the frame.
#include "engine/lua/Lua.h"

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace Client::Library {

class LuaCallbackGuard {
public:
    // Writes "<where>: <message>" and the Lua traceback to the error log.
    static void LogLuaError(const std::string& where, const engine::lua::LuaError& error);

    // fn behind a guard; an empty fn stays empty.
    template <typename R, typename... A>
    static std::function<R(A...)> Wrap(std::function<R(A...)> fn, std::string where) {
        if (!fn) return fn;
        return [fn = std::move(fn), where = std::move(where)](A... args) -> R {
            try {
                return fn(std::forward<A>(args)...);
            } catch (const engine::lua::LuaError& e) {
                LogLuaError(where, e);
                if constexpr (!std::is_void_v<R>) return R{};
            }
        };
    }
};

} // namespace Client::Library

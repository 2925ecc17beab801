#pragma once
// Lua functions handed to code that calls back from another thread (thread
// pool jobs, digest and unzip threads). The Lua state belongs to the main
// thread, so such a callback never calls Lua where it is called: each call is
// posted to the main thread and runs there in a later frame, behind the Lua
// error guard. The function (and any values bound to it) stays in a
// main-thread table under a ticket; the callback copies only the ticket, and
// the table entry is released on the main thread when the last copy goes.
#include "engine/async/Scheduler.h"
#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace Client::Library {

class LuaMainThreadCallback {
public:
    class Ticket {
    public:
        explicit Ticket(std::uint64_t id) : m_id(id) {}
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        std::uint64_t id() const { return m_id; }

    private:
        std::uint64_t m_id;
    };
    using TicketPtr = std::shared_ptr<const Ticket>;

    // Keeps fn under a new ticket (main thread only), with a value passed
    // before the call's own arguments when one is bound; a nil fn gives no
    // ticket.
    static TicketPtr Keep(engine::lua::LuaFunction fn, std::optional<engine::lua::LuaRef> bound, std::string where);

    // Calls the kept function now (main thread only), the bound value first.
    // Nothing happens when the ticket's entry is gone or its environment
    // has closed; whatever the call throws is logged.
    template <typename... A>
    static void Run(std::uint64_t id, const A&... args);

    // A callback for other threads: each call posts a call of fn with the
    // call's arguments (copied; they must not be Lua values).
    template <typename... A>
    static std::function<void(A...)> Make(engine::lua::LuaFunction fn, std::string where) {
        TicketPtr ticket = Keep(std::move(fn), std::nullopt, std::move(where));
        if (!ticket) return {};
        return [ticket](A... args) {
            engine::async::postToMainThread(
                [ticket, ... values = std::decay_t<A>(args)] { Run(ticket->id(), values...); });
        };
    }

    // Entries kept (tests).
    static std::size_t KeptCount();

private:
    struct Entry {
        engine::lua::LuaFunction fn;
        std::optional<engine::lua::LuaRef> bound;
        std::string where;
    };
    static std::unordered_map<std::uint64_t, Entry>& Entries();
    static const Entry* Find(std::uint64_t id);
};

template <typename... A>
void LuaMainThreadCallback::Run(std::uint64_t id, const A&... args) {
    const Entry* found = Find(id);
    if (!found || !found->fn.valid()) return;
    const Entry entry = *found; // the call may release the entry
    try {
        if (entry.bound) entry.fn.call(*entry.bound, args...);
        else entry.fn.call(args...);
    } catch (...) {
        engine::lua::CallbackGuard::logError(entry.where, std::current_exception());
    }
}

} // namespace Client::Library

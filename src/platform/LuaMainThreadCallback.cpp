#include "platform/LuaMainThreadCallback.h"

namespace Client::Library {

namespace {
std::uint64_t g_lastId = 0; // main thread only
} // namespace

std::unordered_map<std::uint64_t, LuaMainThreadCallback::Entry>& LuaMainThreadCallback::Entries() {
    static std::unordered_map<std::uint64_t, Entry> all; // main thread only
    return all;
}

LuaMainThreadCallback::Ticket::~Ticket() {
    const std::uint64_t id = m_id;
    engine::async::postToMainThread([id] { Entries().erase(id); });
}

LuaMainThreadCallback::TicketPtr LuaMainThreadCallback::Keep(engine::lua::LuaFunction fn,
                                                             std::optional<engine::lua::LuaRef> bound,
                                                             std::string where) {
    if (fn.isNil()) return nullptr;
    // The posted calls run when the frame loop drains its queue.
    engine::async::Scheduler::instance().ensureAttached();
    const std::uint64_t id = ++g_lastId;
    Entries().emplace(id, Entry{std::move(fn), std::move(bound), std::move(where)});
    return std::make_shared<const Ticket>(id);
}

const LuaMainThreadCallback::Entry* LuaMainThreadCallback::Find(std::uint64_t id) {
    auto it = Entries().find(id);
    return it == Entries().end() ? nullptr : &it->second;
}

std::size_t LuaMainThreadCallback::KeptCount() { return Entries().size(); }

} // namespace Client::Library

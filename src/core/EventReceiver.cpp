#include "core/EventReceiver.h"

#include "core/LogUtils.h"

#include <algorithm>
#include <limits>

namespace Client::Library {

namespace {

struct Shared {
    std::uint32_t eventId = 1;    // __EVENT_ID
    std::uint32_t receiverId = 1; // __RECEIVER_ID
    std::deque<std::uint32_t> eventIdQueue;
    std::deque<std::uint32_t> receiverIdQueue;
    std::vector<std::pair<std::uint32_t, std::shared_ptr<EventReceiver>>> receivers; // in registration order
};

Shared& shared() {
    static Shared s;
    return s;
}

std::uint32_t issue(std::uint32_t& counter, std::deque<std::uint32_t>& queue) {
    if (counter == std::numeric_limits<std::uint32_t>::max()) counter = 0;
    if (!queue.empty()) {
        std::uint32_t id = queue.front();
        queue.pop_front();
        return id;
    }
    return counter++;
}

void enqueueOnce(std::deque<std::uint32_t>& queue, std::uint32_t id) {
    if (std::find(queue.begin(), queue.end(), id) == queue.end()) queue.push_back(id);
}

} // namespace

std::shared_ptr<EventReceiver> EventReceiver::Create() {
    auto& s = shared();
    std::shared_ptr<EventReceiver> r(new EventReceiver());
    r->m_id = issue(s.receiverId, s.receiverIdQueue);
    s.receivers.emplace_back(r->m_id, r);
    return r;
}

EventReceiver::EventMap* EventReceiver::find(const std::string& eventName) {
    for (auto& [name, map] : m_eventData)
        if (name == eventName) return &map;
    return nullptr;
}

// Only an id this receiver really holds goes back to the free queue, so a
// live id is never issued twice.
void EventReceiver::release(std::uint32_t id) {
    if (m_eventIDHash.erase(id) == 0) return;
    enqueueOnce(shared().eventIdQueue, id);
}

std::uint32_t EventReceiver::OnSubscribe(const std::string& eventName, EventAction onNext, EventAction onError,
                                         CompletedAction onCompleted, bool onceEvent) {
    (void)onCompleted;
    EventMap* map = find(eventName);
    if (!map) {
        m_eventData.emplace_back(eventName, EventMap{});
        map = &m_eventData.back().second;
    }
    auto& s = shared();
    std::uint32_t id = issue(s.eventId, s.eventIdQueue);
    m_eventIDHash.insert(id);
    auto data = std::make_shared<CEventData>();
    data->m_flag = onceEvent;
    data->m_onNext = std::move(onNext);
    data->m_onError = std::move(onError);
    map->emplace_back(id, std::move(data));
    return id;
}

std::uint32_t EventReceiver::OnSubscribe4All(EventAllAction onNext, EventAction onError, CompletedAction onCompleted) {
    (void)onError;
    (void)onCompleted;
    m_sub2AllActions.push_back(std::move(onNext));
    return m_id;
}

void EventReceiver::OnUnSubscribeAll() { m_sub2AllActions.clear(); }

void EventReceiver::OnUnSubscribeAllEvent() {
    auto data = std::move(m_eventData);
    m_eventData.clear();
    for (auto& [name, map] : data)
        for (auto& [id, sub] : map) release(id);
}

void EventReceiver::OnUnSubscribe(const std::string& eventName) {
    for (auto it = m_eventData.begin(); it != m_eventData.end(); ++it) {
        if (it->first != eventName) continue;
        auto map = std::move(it->second);
        m_eventData.erase(it);
        for (auto& [id, sub] : map) release(id);
        return;
    }
}

bool EventReceiver::CheckSubscribe(std::uint32_t id) const { return m_eventIDHash.count(id) != 0; }

void EventReceiver::OnUnSubscribeByID(std::uint32_t id, bool check) {
    if (check && !CheckSubscribe(id)) {
        VESKUtility::LogUtils::LogError("Can't find taskID:" + std::to_string(id));
        return;
    }
    for (auto& [name, map] : m_eventData)
        map.erase(std::remove_if(map.begin(), map.end(), [id](const auto& e) { return e.first == id; }), map.end());
    release(id);
}

void EventReceiver::OnBroadcast(const std::string& eventName, const ObjectArrayPtr& args) {
    // A handler may destroy this receiver and drop its last owner; the pass
    // still needs it until the end.
    auto self = weak_from_this().lock();
    // All-event listeners first, even when nobody subscribed to the name.
    auto all = m_sub2AllActions;
    for (auto& fn : all)
        if (fn) fn(eventName, args);
    EventMap* live = find(eventName);
    if (!live) return;
    // Changes made by handlers take effect from the next broadcast on.
    EventMap pass = *live;
    for (auto& entry : pass) {
        const auto& id = entry.first; // named, so the lambda below may capture them
        const auto& sub = entry.second;
        if (sub->m_flag) {
            // Dropped (and its id released) before its handler runs, so a
            // throwing handler cannot make it fire twice.
            if (EventMap* map = find(eventName)) {
                auto it = std::find_if(map->begin(), map->end(),
                                       [&](const auto& e) { return e.first == id && e.second == sub; });
                if (it != map->end()) {
                    map->erase(it);
                    release(id);
                }
            }
        }
        if (sub->m_onNext) sub->m_onNext(args);
    }
}

void EventReceiver::Destroy() {
    OnUnSubscribeAll();
    OnUnSubscribeAllEvent();
    auto& s = shared();
    // Only this receiver's own entry: a second Destroy, or an id written
    // from a script, must not drop another receiver or free a live id.
    for (auto it = s.receivers.begin(); it != s.receivers.end(); ++it) {
        if (it->second.get() != this) continue;
        std::uint32_t id = it->first;
        auto keep = it->second; // this object may be held only by the table
        s.receivers.erase(it);
        enqueueOnce(s.receiverIdQueue, id);
        return;
    }
}

void EventReceiver::OnUnSubscribeByTaskID(std::uint32_t id) {
    auto copy = shared().receivers;
    for (auto& [rid, r] : copy) r->OnUnSubscribeByID(id, false);
}

void EventReceiver::OnUnSubscribeAllByReceiverID(std::uint32_t id) {
    auto copy = shared().receivers;
    for (auto& [rid, r] : copy)
        if (rid == id) {
            r->OnUnSubscribeAll();
            return;
        }
}

void EventReceiver::OnBoardCast2All(const std::string& eventName, const ObjectArrayPtr& args) {
    auto copy = shared().receivers;
    for (auto& [rid, r] : copy) r->OnBroadcast(eventName, args);
}

void EventReceiver::ClearAllReceiver() {
    auto copy = shared().receivers;
    for (auto& [rid, r] : copy) r->Destroy();
    shared().receivers.clear();
}

std::vector<std::shared_ptr<EventReceiver>> EventReceiver::LiveReceivers() {
    std::vector<std::shared_ptr<EventReceiver>> out;
    for (auto& [id, r] : shared().receivers) out.push_back(r);
    return out;
}

void EventReceiver::ResetForTests() { shared() = Shared{}; }

void EventReceiver::SetIdCountersForTests(std::uint32_t nextEventId, std::uint32_t nextReceiverId) {
    shared().eventId = nextEventId;
    shared().receiverId = nextReceiverId;
}

} // namespace Client::Library

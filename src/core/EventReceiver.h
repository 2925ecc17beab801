#pragma once
// Named events. A receiver is one set of subscriptions: subscribe callbacks
// to event names on it, raise an event on it (OnBroadcast) or on every live
// receiver (OnBoardCast2All), and Destroy it when done. Live receivers are
// held by the class-wide table until destroyed. Main thread only.
#include "core/EventNames.h"
#include "core/ObjectArray.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Client::Library {

class EventReceiver : public std::enable_shared_from_this<EventReceiver> {
public:
    using EventAction = std::function<void(const ObjectArrayPtr& _args)>;
    using EventAllAction = std::function<void(const std::string& _eventName, const ObjectArrayPtr& _args)>;
    using CompletedAction = std::function<void()>;

    // One subscription.
    struct CEventData {
        bool m_flag = false;   // deliver once, then drop the subscription
        EventAction m_onNext;  // the handler
        EventAction m_onError; // stored, never called
    };

    // A new receiver with a fresh id, registered as live.
    static std::shared_ptr<EventReceiver> Create();

    std::uint32_t m_id = 0;

    std::uint32_t OnSubscribe(const std::string& eventName, EventAction onNext, EventAction onError = {},
                              CompletedAction onCompleted = {}, bool onceEvent = false);
    // Adds an all-event listener; returns the receiver's own id.
    std::uint32_t OnSubscribe4All(EventAllAction onNext, EventAction onError = {}, CompletedAction onCompleted = {});
    // Removes the all-event listeners only.
    void OnUnSubscribeAll();
    void OnUnSubscribeAllEvent();
    void OnUnSubscribe(const std::string& eventName);
    bool CheckSubscribe(std::uint32_t id) const;
    void OnUnSubscribeByID(std::uint32_t id, bool check);
    void OnBroadcast(const std::string& eventName, const ObjectArrayPtr& args = nullptr);
    void Destroy();

    static void OnUnSubscribeByTaskID(std::uint32_t id);
    static void OnUnSubscribeAllByReceiverID(std::uint32_t id);
    static void OnBoardCast2All(const std::string& eventName, const ObjectArrayPtr& args = nullptr);
    static void ClearAllReceiver();

    // Live receivers (in creation order) and a clean class-wide state, for tests.
    static std::vector<std::shared_ptr<EventReceiver>> LiveReceivers();
    static void ResetForTests();
    // Sets the next fresh ids (to reach the wrap-around in tests).
    static void SetIdCountersForTests(std::uint32_t nextEventId, std::uint32_t nextReceiverId);

    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

private:
    EventReceiver() = default;
    using Subscription = std::shared_ptr<const CEventData>;
    using EventMap = std::vector<std::pair<std::uint32_t, Subscription>>; // in subscription order

    EventMap* find(const std::string& eventName);
    void release(std::uint32_t id);

    std::set<std::uint32_t> m_eventIDHash;
    std::vector<std::pair<std::string, EventMap>> m_eventData; // per event name, in first-subscription order
    std::vector<EventAllAction> m_sub2AllActions;
};

} // namespace Client::Library

#pragma once
// The observable result of an asset load (AssetManager::LoadAssets).
#include "core/Delegates.h"
#include "core/Observables.h"

#include "engine/core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Client::Library {
using AssetPtr = std::shared_ptr<engine::Object>;
using AssetAction = std::function<void(const AssetPtr&)>;
} // namespace Client::Library

// The observable result of an asset load. Each subscription runs the load
// once, under a task id of its own; TaskId is the id handed out with the
// observable (the first run's).
class AssetObservable : public Client::Library::ConcreteObservable<Client::Library::AssetPtr> {
public:
    AssetObservable(engine::rx::Observable<Client::Library::AssetPtr> _observable, std::uint32_t _taskId)
        : ConcreteObservable(std::move(_observable)), m_taskId(_taskId) {}
    std::uint32_t TaskId() const { return m_taskId; }
    using ConcreteObservable::Subscribe;
    // Each handler is skipped when empty; an error without _onError goes to
    // the error log.
    Client::Library::ConcreteDisposable Subscribe(Client::Library::AssetAction _onNext,
                                                  Client::Library::EmptyAction _onCompleted,
                                                  Client::Library::StringAction _onError) const;

private:
    std::uint32_t m_taskId;
};

/*
 * Registers, removes and runs cancellation callbacks. The mutex covers both the flag's change and
 * the callback list, so a callback registered while a cancel is under way is either in the list
 * that cancel takes or run at once by onCanceled.
 */
#include "engine/async/Cancellation.h"

#include "engine/core/Log.h"

namespace engine::async {

bool isCanceledError(std::exception_ptr error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

int CancellationToken::onCanceled(std::function<void()> fn) const {
    if (!m_state || !fn) return 0;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->canceled.load(std::memory_order_acquire)) {
            int id = ++m_state->lastId;
            m_state->callbacks.emplace_back(id, std::move(fn));
            return id;
        }
    }
    fn();
    return 0;
}

void CancellationToken::removeCallback(int id) const {
    if (!m_state || id == 0) return;
    // Must stay declared above the lock: locals are destroyed in reverse order, so the mutex is
    // released first.
    std::function<void()> dropped; // destroyed outside the lock
    std::lock_guard lock(m_state->mutex);
    for (auto it = m_state->callbacks.begin(); it != m_state->callbacks.end(); ++it)
        if (it->first == id) {
            dropped = std::move(it->second);
            m_state->callbacks.erase(it);
            break;
        }
}

void CancellationSource::cancel() {
    std::vector<std::pair<int, std::function<void()>>> callbacks;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->canceled.exchange(true, std::memory_order_acq_rel)) return;
        // Moved out so that callbacks run unlocked and may themselves call onCanceled or
        // removeCallback. Removing an id after this point finds nothing.
        callbacks = std::move(m_state->callbacks);
        m_state->callbacks.clear();
    }
    for (auto& [id, fn] : callbacks) {
        try {
            fn();
        } catch (...) {
            Log::exception(std::current_exception());
        }
    }
}

} // namespace engine::async

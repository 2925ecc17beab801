/*
 * Subscribing wraps the caller's callbacks in a shared SafeObserver and passes it to the
 * observable's stored function, which pushes events into it and returns a Disposable for the
 * teardown. Operators copy their source and subscribe to it only when they are subscribed to
 * themselves, so building a chain does no work. Values run down the chain as plain nested calls,
 * possibly before subscribe has returned. A Subject instead keeps one shared state, with its
 * subscriber list and final event, behind its copies and the observables it hands out.
 */
#pragma once
// A minimal reactive set: observables, observers, subjects, disposables and
// a few operators (create, first, where, select, just, throwError, empty).
// Errors travel as std::exception_ptr. Main thread only.
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::rx {

// A handle whose dispose() ends a subscription; disposing twice is harmless.
class Disposable {
public:
    Disposable() = default;
    explicit Disposable(std::function<void()> onDispose)
        : m_state(std::make_shared<State>(State{std::move(onDispose), false})) {}
    void dispose() const {
        if (!m_state || m_state->disposed) return;
        // The flag is set and the callback moved out before the call, so a callback that disposes
        // this handle again returns at once. Copies share the state: disposing one disposes them
        // all.
        m_state->disposed = true;
        auto fn = std::move(m_state->fn);
        m_state->fn = nullptr;
        if (fn) fn();
    }
    // A default-constructed handle has no state and counts as disposed, while one from empty()
    // reads as active until dispose() is called.
    bool isDisposed() const { return !m_state || m_state->disposed; }
    static Disposable empty() {
        return Disposable([] {});
    }

private:
    struct State {
        std::function<void()> fn;
        bool disposed;
    };
    std::shared_ptr<State> m_state;
};

// Callbacks may be left empty; SafeObserver checks each one before calling it.
template <typename T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onCompleted;
};

// Message of an error carried as exception_ptr.
inline std::string errorMessage(std::exception_ptr e) {
    // Rethrowing a null exception_ptr is undefined, so a missing error gives an empty text
    // instead.
    if (!e) return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

namespace detail {
// Guards an observer so it sees at most one terminal event and nothing after
// it. The callbacks are dropped once the stream ends, which also breaks
// reference cycles through captured state.
template <typename T>
struct SafeObserver {
    Observer<T> target;
    bool done = false;
    int depth = 0; // > 0 while onNext runs
    bool clearLater = false;
    void next(const T& v) {
        if (done || !target.onNext) return;
        ++depth;
        target.onNext(v);
        // Only the outermost call clears. If onNext pushes a second value whose handler completes
        // the stream, depth goes 1, 2, 1, 0 and the callbacks are destroyed at 0, when neither
        // call is executing them any more.
        if (--depth == 0 && clearLater) {
            clearLater = false;
            target = {};
        }
    }
    void error(std::exception_ptr e) {
        if (done) return;
        done = true;
        // Moved out first because dropCallbacks may empty target at once. The call comes last,
        // when done already turns away events sent from inside the handler.
        auto fn = std::move(target.onError);
        dropCallbacks();
        if (fn) fn(e);
    }
    void completed() {
        if (done) return;
        done = true;
        auto fn = std::move(target.onCompleted);
        dropCallbacks();
        if (fn) fn();
    }
    // Keeps a running onNext alive until it returns.
    void dropCallbacks() {
        if (depth > 0) clearLater = true;
        else target = {};
    }
    // Ends the stream silently: neither onError nor onCompleted is called.
    void release() {
        done = true;
        dropCallbacks();
    }
};
} // namespace detail

template <typename T>
class Observable {
public:
    using SubscribeFn = std::function<Disposable(std::shared_ptr<detail::SafeObserver<T>>)>;

    Observable() = default;
    explicit Observable(SubscribeFn fn) : m_subscribe(std::make_shared<SubscribeFn>(std::move(fn))) {}

    bool valid() const { return static_cast<bool>(m_subscribe); }

    Disposable subscribe(Observer<T> observer) const {
        auto safe = std::make_shared<detail::SafeObserver<T>>();
        safe->target = std::move(observer);
        // A default-constructed Observable has no source, so the observer gets no events at all,
        // not even completion.
        if (!m_subscribe) return Disposable::empty();
        Disposable inner = (*m_subscribe)(safe);
        return Disposable([safe, inner] {
            // Released before the source is torn down, so events sent during the teardown are not
            // delivered. This runs only on dispose(); dropping the handle does not unsubscribe.
            safe->release();
            inner.dispose();
        });
    }
    Disposable subscribe(std::function<void(const T&)> onNext, std::function<void(std::exception_ptr)> onError = {},
                         std::function<void()> onCompleted = {}) const {
        return subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }

    // Observable::create: fn gets an observer and returns the subscription's disposable.
    static Observable create(std::function<Disposable(Observer<T>)> fn) {
        // fn runs anew for each subscription. The observer it gets forwards to o, so fn may keep
        // it and call it after the end without effect.
        return Observable([fn](std::shared_ptr<detail::SafeObserver<T>> o) {
            Observer<T> obs{[o](const T& v) { o->next(v); }, [o](std::exception_ptr e) { o->error(e); },
                            [o] { o->completed(); }};
            return fn(obs);
        });
    }
    static Observable just(T value) {
        return Observable([value](std::shared_ptr<detail::SafeObserver<T>> o) {
            // Both events arrive before subscribe returns, when the caller has no handle yet to
            // stop them with.
            o->next(value);
            o->completed();
            return Disposable::empty();
        });
    }
    static Observable throwError(std::exception_ptr e) {
        return Observable([e](std::shared_ptr<detail::SafeObserver<T>> o) {
            o->error(e);
            return Disposable::empty();
        });
    }
    static Observable throwError(const std::string& message) {
        return throwError(std::make_exception_ptr(std::invalid_argument(message)));
    }
    static Observable empty() {
        return Observable([](std::shared_ptr<detail::SafeObserver<T>> o) {
            o->completed();
            return Disposable::empty();
        });
    }

    Observable where(std::function<bool(const T&)> pred) const {
        // The copy shares the stored subscribe function, so the result still works after this
        // object is gone.
        auto src = *this;
        return Observable([src, pred](std::shared_ptr<detail::SafeObserver<T>> o) {
            return src.subscribe(
                [o, pred](const T& v) {
                    if (pred(v)) o->next(v);
                },
                [o](std::exception_ptr e) { o->error(e); }, [o] { o->completed(); });
        });
    }
    template <typename U>
    Observable<U> select(std::function<U(const T&)> fn) const {
        auto src = *this;
        return Observable<U>([src, fn](std::shared_ptr<detail::SafeObserver<U>> o) {
            return src.subscribe(
                [o, fn](const T& v) {
                    // An exception from fn becomes the stream's error instead of unwinding into
                    // the source that pushed the value.
                    try {
                        o->next(fn(v));
                    } catch (...) {
                        o->error(std::current_exception());
                    }
                },
                [o](std::exception_ptr e) { o->error(e); }, [o] { o->completed(); });
        });
    }
    // The first value, then completion; an error when the source completes empty.
    Observable first() const {
        auto src = *this;
        return Observable([src](std::shared_ptr<detail::SafeObserver<T>> o) {
            auto inner = std::make_shared<Disposable>();
            auto got = std::make_shared<bool>(false);
            // The source's callback holds its own subscription weakly: a
            // strong hold would be a cycle that outlives a dropped handle.
            std::weak_ptr<Disposable> weakInner = inner;
            *inner = src.subscribe(
                [o, got, weakInner](const T& v) {
                    // The flag is set before the value is passed on, so a source that pushes again
                    // from inside o->next gets nothing more through.
                    if (*got) return;
                    *got = true;
                    o->next(v);
                    o->completed();
                    if (auto d = weakInner.lock()) d->dispose();
                },
                [o](std::exception_ptr e) { o->error(e); },
                [o, got] {
                    if (!*got) o->error(std::make_exception_ptr(std::logic_error("Sequence contains no elements.")));
                });
            // A source such as just(5) emits inside src.subscribe, before *inner is assigned, so
            // the dispose in the callback met only an empty handle. The real subscription is ended
            // here.
            if (*got) inner->dispose();
            return Disposable([inner] { inner->dispose(); });
        });
    }

private:
    std::shared_ptr<SubscribeFn> m_subscribe;
};

// Hot source: values pushed to it reach every current subscriber.
template <typename T>
class Subject {
public:
    Subject() : m_state(std::make_shared<State>()) {}

    void onNext(const T& v) {
        if (m_state->done) return;
        // Callbacks may subscribe or dispose during the push, so it walks a copy. With subscribers
        // 1, 2 and 3, if 1 disposes 2, contains(2) is false and only 3 follows; one added
        // meanwhile waits for the next value.
        auto subs = m_state->subs;
        for (auto& [id, o] : subs)
            if (contains(id)) o->next(v);
    }
    void onError(std::exception_ptr e) {
        if (m_state->done) return;
        // State is final before any observer runs: one that subscribes again from its handler gets
        // the error at once and is not added to the list.
        m_state->done = true;
        m_state->error = e;
        auto subs = std::move(m_state->subs);
        m_state->subs.clear();
        for (auto& [id, o] : subs) o->error(e);
    }
    void onCompleted() {
        if (m_state->done) return;
        m_state->done = true;
        auto subs = std::move(m_state->subs);
        m_state->subs.clear();
        for (auto& [id, o] : subs) o->completed();
    }
    bool hasObservers() const { return !m_state->subs.empty(); }

    Observable<T> asObservable() const {
        auto st = m_state;
        return Observable<T>([st](std::shared_ptr<detail::SafeObserver<T>> o) {
            // Late subscribers get only the final event; earlier values are not replayed.
            if (st->done) {
                if (st->error) o->error(st->error);
                else o->completed();
                return Disposable::empty();
            }
            int id = ++st->lastId;
            st->subs.emplace_back(id, o);
            // Held weakly, so a kept handle doesn't keep the subject's state and its other
            // subscribers alive.
            std::weak_ptr<State> weak = st;
            return Disposable([weak, id] {
                if (auto s = weak.lock())
                    for (auto it = s->subs.begin(); it != s->subs.end(); ++it)
                        if (it->first == id) {
                            s->subs.erase(it);
                            break;
                        }
            });
        });
    }
    Disposable subscribe(Observer<T> o) const { return asObservable().subscribe(std::move(o)); }

private:
    struct State {
        std::vector<std::pair<int, std::shared_ptr<detail::SafeObserver<T>>>> subs;
        int lastId = 0;
        bool done = false;
        std::exception_ptr error;
    };
    bool contains(int id) const {
        for (auto& p : m_state->subs)
            if (p.first == id) return true;
        return false;
    }
    std::shared_ptr<State> m_state;
};

} // namespace engine::rx

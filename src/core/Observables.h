#pragma once
// Typed wrappers of observable streams for the scripts, and two small
// containers.
#include "core/Delegates.h"

#include "engine/async/Observable.h"

#include <deque>
#include <optional>
#include <stdexcept>
#include <string>

#include <tsl/ordered_map.h>

namespace Client::Library {

// Owns one subscription; Dispose ends it once.
class ConcreteDisposable {
public:
    ConcreteDisposable() = default;
    explicit ConcreteDisposable(engine::rx::Disposable _disposable) : _disposable(std::move(_disposable)) {}
    void Dispose() {
        if (!_disposable) return;
        auto d = std::move(*_disposable);
        _disposable.reset();
        d.dispose();
    }

private:
    std::optional<engine::rx::Disposable> _disposable;
};

template <typename T>
class ConcreteObservable {
public:
    explicit ConcreteObservable(engine::rx::Observable<T> _observable) : _observable(std::move(_observable)) {}

    engine::rx::Disposable Subscribe(engine::rx::Observer<T> _observer) const {
        return _observable.subscribe(std::move(_observer));
    }
    const engine::rx::Observable<T>& Stream() const { return _observable; }

    // A stream that fails at once for each subscriber with msg; disposing the
    // subscription runs disposeAction.
    static engine::rx::Observable<T> Throw(const std::string& msg, EmptyAction disposeAction) {
        return engine::rx::Observable<T>::create([msg, disposeAction](engine::rx::Observer<T> o) {
            if (o.onError) o.onError(std::make_exception_ptr(std::invalid_argument(msg)));
            return engine::rx::Disposable([disposeAction] {
                if (disposeAction) disposeAction();
            });
        });
    }

protected:
    template <typename Next>
    ConcreteDisposable SubscribeWith(Next onNext, EmptyAction onCompleted, StringAction onError) const {
        engine::rx::Observer<T> o;
        if (onNext) o.onNext = [onNext](const T& v) { onNext(v); };
        if (onError) o.onError = [onError](std::exception_ptr e) { onError(engine::rx::errorMessage(e)); };
        if (onCompleted) o.onCompleted = [onCompleted] { onCompleted(); };
        return ConcreteDisposable(_observable.subscribe(std::move(o)));
    }

private:
    engine::rx::Observable<T> _observable;
};

class BoolObservable : public ConcreteObservable<bool> {
public:
    using ConcreteObservable::ConcreteObservable;
    using ConcreteObservable::Subscribe;
    ConcreteDisposable Subscribe(BoolAction onNext, EmptyAction onCompleted, StringAction onError) const {
        return SubscribeWith(std::move(onNext), std::move(onCompleted), std::move(onError));
    }
};

class FloatObservable : public ConcreteObservable<float> {
public:
    using ConcreteObservable::ConcreteObservable;
    using ConcreteObservable::Subscribe;
    ConcreteDisposable Subscribe(NumberAction onNext, EmptyAction onCompleted, StringAction onError) const {
        return SubscribeWith(std::move(onNext), std::move(onCompleted), std::move(onError));
    }
};

class StringObservable : public ConcreteObservable<std::string> {
public:
    using ConcreteObservable::ConcreteObservable;
    using ConcreteObservable::Subscribe;
    ConcreteDisposable Subscribe(StringAction onNext, EmptyAction onCompleted, StringAction onError) const {
        return SubscribeWith(std::move(onNext), std::move(onCompleted), std::move(onError));
    }
};

// Per-key first-in-first-out pool of reusable objects. Keys are kept in the
// order they were first recycled.
template <typename K, typename V>
class ObjectPool {
public:
    V Get(const K& key) {
        auto it = _cacheObjs.find(key);
        if (it == _cacheObjs.end() || it->second.empty()) return V{};
        auto& queue = it.value();
        V v = std::move(queue.front());
        queue.pop_front();
        return v;
    }
    void Recycle(const K& key, V obj) { _cacheObjs[key].push_back(std::move(obj)); }
    void Clear() { _cacheObjs.clear(); }

private:
    tsl::ordered_map<K, std::deque<V>> _cacheObjs;
};

// Two-level dictionary; indexing an absent outer key adds an empty inner one.
// Both levels iterate in insertion order (an iterator's value is changed
// through it.value(); it->second is read-only).
template <typename T1, typename T2, typename T3>
class MultiKeyDictionary : public tsl::ordered_map<T1, tsl::ordered_map<T2, T3>> {
public:
    bool ContainsKey(const T1& key1, const T2& key2) const {
        auto it = this->find(key1);
        return it != this->end() && it->second.count(key2) != 0;
    }
    bool ContainsKey(const T1& key1) const { return this->count(key1) != 0; }
};

} // namespace Client::Library

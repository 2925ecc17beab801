// The observables of bool, number and text values and the disposable of a
// subscription. Lua handlers are guarded: an error is logged with its
// traceback and the stream goes on.
#include "core/Observables.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using namespace Client::Library;
using engine::lua::CallbackGuard;

template <typename Obs, typename Next>
ConcreteDisposable subscribeGuarded(const Obs& o, Next onNext, EmptyAction onCompleted, StringAction onError,
                                    const char* where) {
    return o.Subscribe(CallbackGuard::wrap(std::move(onNext), where),
                       CallbackGuard::wrap(std::move(onCompleted), where),
                       CallbackGuard::wrap(std::move(onError), where));
}

VESK_LUA_BINDINGS(bindObservables) {
    lua.bindClass<ConcreteDisposable>("Client.Library.ConcreteDisposable")
        .method("Dispose", &ConcreteDisposable::Dispose);
    lua.bindClass<BoolObservable>("Client.Library.BoolObservable")
        .method("Subscribe", [](const BoolObservable& o, BoolAction n, EmptyAction c, StringAction e) {
            return subscribeGuarded(o, std::move(n), std::move(c), std::move(e), "BoolObservable handler");
        });
    lua.bindClass<FloatObservable>("Client.Library.FloatObservable")
        .method("Subscribe", [](const FloatObservable& o, NumberAction n, EmptyAction c, StringAction e) {
            return subscribeGuarded(o, std::move(n), std::move(c), std::move(e), "FloatObservable handler");
        });
    lua.bindClass<StringObservable>("Client.Library.StringObservable")
        .method("Subscribe", [](const StringObservable& o, StringAction n, EmptyAction c, StringAction e) {
            return subscribeGuarded(o, std::move(n), std::move(c), std::move(e), "StringObservable handler");
        });
}
} // namespace

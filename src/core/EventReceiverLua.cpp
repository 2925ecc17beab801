#include "core/EventReceiver.h"

#include "core/LuaObjectArray.h"

#include "engine/lua/CallbackGuard.h"
#include "engine/lua/Lua.h"

namespace {
using Client::Library::EventReceiver;
using Client::Library::LuaObjectArray;
using engine::lua::CallbackGuard;
using LuaEventAction = std::function<void(const LuaObjectArray&)>;
using LuaEventAllAction = std::function<void(const std::string&, const LuaObjectArray&)>;

// A Lua handler as the hub calls it; its errors stay at this boundary.
EventReceiver::EventAction handlerOf(LuaEventAction fn, const std::string& where) {
    if (!fn) return {};
    return CallbackGuard::wrap(EventReceiver::EventAction(
                                   [fn = std::move(fn)](const Client::Library::ObjectArrayPtr& args) {
                                       fn(LuaObjectArray{args});
                                   }),
                               where);
}

VESK_LUA_BINDINGS(bindEventReceiver) {
    using R = EventReceiver;
    using Completed = R::CompletedAction;
    auto cls = lua.bindClass<R>("Client.Library.EventReceiver");
    engine::lua::detail::addConstructor(lua.luaState(), engine::lua::detail::classOf<R>(lua.luaState()),
                                        engine::lua::detail::makeFree([] { return R::Create(); }));
    cls.field("m_id", &R::m_id)
        .method("OnSubscribe",
                [](R& r, const std::string& name, LuaEventAction onNext, std::optional<LuaEventAction> onError,
                   std::optional<Completed> onCompleted, std::optional<bool> once) {
                    const std::string where = "EventReceiver handler of " + name;
                    return r.OnSubscribe(name, handlerOf(std::move(onNext), where),
                                         handlerOf(onError.value_or(nullptr), where),
                                         CallbackGuard::wrap(onCompleted.value_or(nullptr), where),
                                         once.value_or(false));
                })
        .method("OnSubscribe4All",
                [](R& r, LuaEventAllAction onNext, std::optional<LuaEventAction> onError,
                   std::optional<Completed> onCompleted) {
                    R::EventAllAction all;
                    if (onNext)
                        all = CallbackGuard::wrap(
                            R::EventAllAction([fn = std::move(onNext)](const std::string& name,
                                                                       const Client::Library::ObjectArrayPtr& args) {
                                fn(name, LuaObjectArray{args});
                            }),
                            "EventReceiver all-event handler");
                    return r.OnSubscribe4All(std::move(all), handlerOf(onError.value_or(nullptr), "EventReceiver"),
                                             CallbackGuard::wrap(onCompleted.value_or(nullptr), "EventReceiver"));
                })
        .method("OnUnSubscribeAll", &R::OnUnSubscribeAll)
        .method("OnUnSubscribeAllEvent", &R::OnUnSubscribeAllEvent)
        .method("OnUnSubscribe", &R::OnUnSubscribe)
        .method("CheckSubscribe", &R::CheckSubscribe)
        .method("OnUnSubscribeByID", &R::OnUnSubscribeByID)
        .method("OnBroadcast",
                [](R& r, const std::string& name, const std::optional<LuaObjectArray>& args) {
                    r.OnBroadcast(name, args ? args->args : nullptr);
                })
        .method("Destroy", &R::Destroy)
        .staticFunction("OnUnSubscribeByTaskID", &R::OnUnSubscribeByTaskID)
        .staticFunction("OnUnSubscribeAllByReceiverID", &R::OnUnSubscribeAllByReceiverID)
        .staticFunction("OnBoardCast2All",
                        [](const std::string& name, const std::optional<LuaObjectArray>& args) {
                            R::OnBoardCast2All(name, args ? args->args : nullptr);
                        })
        .staticFunction("ClearAllReceiver", &R::ClearAllReceiver);
}
} // namespace

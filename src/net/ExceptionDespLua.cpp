#include "net/ExceptionDesp.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ExceptionDesp;
using Client::Library::IHttpResp;
VESK_LUA_BINDINGS(bindExceptionDesp) {
    lua.bindClass<ExceptionDesp>("Client.Library.ExceptionDesp")
        .base<IHttpResp>()
        .constructor<>()
        .constant("Action_ShowError", ExceptionDesp::Action_ShowError)
        .constant("Action_Logout", ExceptionDesp::Action_Logout)
        .constant("Action_Quit", ExceptionDesp::Action_Quit)
        .constant("Action_ReturnHome", ExceptionDesp::Action_ReturnHome)
        .constant("Action_WrongUnionAuthority", ExceptionDesp::Action_WrongUnionAuthority)
        .constant("Action_CloseUnionModule", ExceptionDesp::Action_CloseUnionModule)
        .constant("Action_Relaunch", ExceptionDesp::Action_Relaunch)
        .field("code", &ExceptionDesp::code)
        .field("action", &ExceptionDesp::action)
        .field("desp", &ExceptionDesp::desp)
        .field("serverTime", &ExceptionDesp::serverTime)
        .field("sysTblVersion", &ExceptionDesp::sysTblVersion)
        .field("version", &ExceptionDesp::version)
        .field("datas", &ExceptionDesp::datas);
}
} // namespace

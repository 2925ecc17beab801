#include "platform/ApplicationHelper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::ApplicationHelper;
VESK_LUA_BINDINGS(bindApplicationHelper) {
    lua.bindClass<ApplicationHelper>("Client.Library.ApplicationHelper")
        .base<engine::Component>()
        .staticProperty("Instance", [] { return ApplicationHelper::Instance(); })
        .method("SetListeners", &ApplicationHelper::SetListeners)
        .field("ApplicationFocus", &ApplicationHelper::ApplicationFocus)
        .field("ApplicationPause", &ApplicationHelper::ApplicationPause)
        .field("ApplicationQuit", &ApplicationHelper::ApplicationQuit)
        .field("ApplicationBack", &ApplicationHelper::ApplicationBack);
}
} // namespace

/*
 * Exposes the typewriter component to Lua, including the WriteFinish callback, which is not among
 * its serialized fields.
 */
#include "ui/controls/WordOutPut.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindWordOutPut) {
    using Client::UI::WordOutPut;
    // backgroundRectTrans needs a getter and a setter because the member is a Ref while scripts
    // pass a plain pointer.
    lua.bindClass<WordOutPut>("Client.UI.WordOutPut")
        .base<engine::Component>()
        .field("delayTime", &WordOutPut::delayTime)
        .field("WriteFinish", &WordOutPut::WriteFinish)
        .field("charsPerSecond", &WordOutPut::charsPerSecond)
        .property(
            "backgroundRectTrans", [](const WordOutPut& w) { return w.backgroundRectTrans.get(); },
            [](WordOutPut& w, engine::ui::RectTransform* r) {
                w.backgroundRectTrans = engine::Ref<engine::ui::RectTransform>(r);
            })
        .field("backgroundOffset", &WordOutPut::backgroundOffset);
}
} // namespace

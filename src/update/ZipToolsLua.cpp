// From Lua a zip is named by its file path (a Lua string cannot tell bytes
// from a path, and streams are no Lua values). A Lua table with OnPreUnzip,
// OnPostUnzip and OnFinished stands for the unzip callback of the
// synchronous form. The asynchronous forms run on their own thread: their
// Lua functions are posted to the main thread (LuaMainThreadCallback), and a
// Lua unzip callback, which would have to answer OnPreUnzip on that thread,
// is refused.
#include "update/ZipTools.h"

#include "platform/LuaMainThreadCallback.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::LuaMainThreadCallback;
using engine::lua::LuaFunction;
using engine::lua::LuaRef;

class LuaUnzipCallback : public UnzipCallback, public engine::lua::TableView {
public:
    using TableView::TableView;
    bool OnPreUnzip(const ZipEntry& _entry) override {
        if (!has("OnPreUnzip")) return true;
        return m_table.callMethod<bool>("OnPreUnzip", _entry);
    }
    void OnPostUnzip(const ZipEntry& _entry) override {
        if (has("OnPostUnzip")) m_table.callMethod("OnPostUnzip", _entry);
    }
    void OnFinished(bool _result) override {
        if (has("OnFinished")) m_table.callMethod("OnFinished", _result);
    }

private:
    bool has(const char* name) const { return m_table.get<LuaRef>(name).isFunction(); }
};

std::shared_ptr<UnzipCallback> refuseLuaCallback(std::shared_ptr<UnzipCallback> cb) {
    if (cb && dynamic_cast<engine::lua::TableView*>(cb.get()))
        throw std::invalid_argument("ZipTools: a Lua unzip callback cannot run on the unzip thread; pass nil");
    return cb;
}

VESK_LUA_BINDINGS(bindZipTools) {
    using Z = ZipTools;
    using Cb = std::shared_ptr<UnzipCallback>;
    using OptText = std::optional<std::string>;
    lua.tableInterface<UnzipCallback, LuaUnzipCallback>();
    lua.bindClass<ZipEntry>("ZipEntry")
        .field("Name", &ZipEntry::Name)
        .field("IsDirectory", &ZipEntry::IsDirectory)
        .field("Size", &ZipEntry::Size);
    lua.bindClass<UnzipCallback>("UnzipCallback");
    lua.bindClass<Z>("ZipTools")
        .staticFunction("UnzipFile",
                        [](const std::string& file, const std::string& out, const OptText& password,
                           const std::optional<Cb>& callback, std::optional<Z::ProgressAction> progress) {
                            return Z::UnzipFile(file, out, password.value_or(""), callback ? callback->get() : nullptr,
                                                progress.value_or(nullptr));
                        })
        .staticFunction("UnzipFileAsync",
                        [](const std::string& file, const std::string& out, const OptText& password, LuaFunction finish,
                           const Cb& callback, LuaFunction progress, LuaFunction fail) {
                            const char* where = "ZipTools.UnzipFileAsync";
                            Z::UnzipFileAsync(file, out, password.value_or(""),
                                              LuaMainThreadCallback::Make<>(std::move(finish), where),
                                              refuseLuaCallback(callback),
                                              LuaMainThreadCallback::Make<float>(std::move(progress), where),
                                              LuaMainThreadCallback::Make<>(std::move(fail), where));
                        })
        .staticFunction("UnzipFilesAsync", [](const std::vector<std::string>& files, const std::string& out,
                                              const OptText& password, LuaFunction finish, const Cb& callback,
                                              LuaFunction progress, LuaFunction fail, LuaFunction unzipProgress) {
            const char* where = "ZipTools.UnzipFilesAsync";
            Z::UnzipFilesAsync(files, out, password.value_or(""),
                               LuaMainThreadCallback::Make<>(std::move(finish), where), refuseLuaCallback(callback),
                               LuaMainThreadCallback::Make<float>(std::move(progress), where),
                               LuaMainThreadCallback::Make<>(std::move(fail), where),
                               LuaMainThreadCallback::Make<float>(std::move(unzipProgress), where));
        });
}
} // namespace

/*
 * Binds the web adapter and its abstract base to Lua. The getters are bound on the base as
 * properties, and the concrete class adds the two static functions that start requests.
 */
#include "net/WWWAdapter.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::AbstractWWWAdapter;
using Client::Library::WWWAdapter;
VESK_LUA_BINDINGS(bindWWWAdapter) {
    lua.bindClass<AbstractWWWAdapter>("Client.Library.AbstractWWWAdapter")
        .method("Dispose", &AbstractWWWAdapter::Dispose)
        .property("isDone", &AbstractWWWAdapter::isDone)
        .property("progress", &AbstractWWWAdapter::progress)
        .property("bytes", &AbstractWWWAdapter::bytes)
        .property("error", &AbstractWWWAdapter::error);
    lua.bindClass<WWWAdapter>("Client.Library.WWWAdapter")
        .base<AbstractWWWAdapter>()
        .staticFunction("WWWGet", &WWWAdapter::WWWGet)
        .staticFunction("WWWPost", [](const std::string& url, const std::optional<Client::Library::Bytes>& bytes,
                                      const std::optional<std::vector<std::vector<std::string>>>& headers) {
            // Headers come as a list of pairs, which keeps their order and lets a name occur
            // twice. An entry of any other length, such as {"Accept"}, throws before a request is
            // created. Missing bytes become an empty body.
            WWWAdapter::Headers h;
            if (headers)
                for (const auto& pair : *headers) {
                    if (pair.size() != 2) throw std::invalid_argument("WWWPost: a header is a {name, value} pair");
                    h.emplace_back(pair[0], pair[1]);
                }
            return WWWAdapter::WWWPost(url, bytes.value_or(Client::Library::Bytes{}), h);
        });
}
} // namespace

#pragma once
// Plain records of the client side of the game-server road.
#include "net/IHttpResp.h"

#include <functional>
#include <memory>
#include <string>

namespace Client::Library {

class LuaHttpParam;
using OnHttpResponse = std::function<void(std::shared_ptr<LuaHttpParam>)>;

// The last request Lua made through the client front.
struct HttpParams {
    std::string url;
    std::shared_ptr<Bytes> req;
    OnHttpResponse onResponse;
};

// An error text and a body.
struct HttpResponse {
    std::string httpErr;
    Bytes response;
};

} // namespace Client::Library

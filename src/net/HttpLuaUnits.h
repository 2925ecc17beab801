#pragma once
// Files of the game-server client that hold registrations for Lua. A static
// library links a file only when something refers to it, and some of these
// classes are used by scripts alone; the client front refers to each file
// (LinkAll, from its constructor). Each function is defined, empty, beside
// the registrations of its file.
namespace Client::Library::HttpLuaUnits {

void IHttpResp();
void HttpResp();
void ExceptionDesp();
void LuaHttpParam();
void LuaHttpResp();
void WWWAdapter();

void LinkAll();

} // namespace Client::Library::HttpLuaUnits

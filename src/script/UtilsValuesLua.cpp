// Every Utils routine is a function of the Utils class table; each concern
// adds its own. Byte arrays travel as Lua strings, nil for an absent array.
#include "script/UtilsValues.h"

#include "script/Utils.h"

#include "engine/lua/Lua.h"

namespace {
VESK_LUA_BINDINGS(bindUtilsValues) {
    using Client::Library::Utils;
    using V = Client::Library::UtilsValues;
    using Bytes = V::Bytes;
    using OptBytes = std::optional<Bytes>;
    using OptFloat = std::optional<float>;
    using OptText = std::optional<std::string>;
    auto absent = [](const char* what) { return std::invalid_argument(std::string("Utils.") + what + " is null"); };
    lua.bindClass<Utils>("Client.Library.Utils")
        .constant("EPS", V::EPS)
        .staticFunction("Equals", [](float a, float b, OptFloat eps) { return V::Equals(a, b, eps.value_or(V::EPS)); })
        .staticFunction("Equals", [](const glm::vec2& a, const glm::vec2& b,
                                     OptFloat eps) { return V::Equals(a, b, eps.value_or(V::EPS)); })
        .staticFunction("Equals", [](const glm::vec3& a, const glm::vec3& b,
                                     OptFloat eps) { return V::Equals(a, b, eps.value_or(V::EPS)); })
        .staticFunction("Equals", [](const OptBytes& a,
                                     const OptBytes& b) { return V::Equals(a ? &*a : nullptr, b ? &*b : nullptr); })
        .staticFunction("IsZero", [](float a, OptFloat eps) { return V::IsZero(a, eps.value_or(V::EPS)); })
        .staticFunction("Concat",
                        [absent](const OptBytes& a, const OptBytes& b) {
                            if (!a) throw absent("Concat: a");
                            if (!b) throw absent("Concat: b");
                            return V::Concat(*a, *b);
                        })
        .staticFunction("ChangeDir", [](glm::vec2& v, const glm::vec2& newDir) { V::ChangeDir(v, newDir); })
        .staticFunction("ToVec2", &V::ToVec2)
        .staticFunction("ToVec3", &V::ToVec3)
        .staticProperty("Infinity", &V::Infinity)
        .staticFunction("Encode", [](std::int32_t i) { return V::Encode(i); })
        .staticFunction("Encode", [](float f) { return V::Encode(f); })
        .staticFunction("Encode", [](const glm::vec3& v) { return V::Encode(v); })
        .staticFunction("Decode", [](std::int32_t i) { return V::Decode(i); })
        .staticFunction("Decode", [](float f) { return V::Decode(f); })
        .staticFunction("Decode", [](const glm::vec3& v) { return V::Decode(v); })
        .staticFunction("Md5",
                        [absent](const OptText& s) {
                            if (!s) throw absent("Md5: strToEncrypt");
                            return V::Md5(*s);
                        })
        .staticFunction("IsStrEqual", &V::IsStrEqual)
        .staticFunction("TryParseFloat",
                        [](const OptText& s, OptFloat def) { return V::TryParseFloat(s, def.value_or(-1.0f)); })
        .staticFunction("TryParseInt",
                        [](const OptText& s, std::optional<std::int32_t> def) {
                            return V::TryParseInt(s, def.value_or(-1));
                        })
        .staticFunction("Assert", [](bool condition, const OptText& msg) { V::Assert(condition, msg); });
}
} // namespace

/*
 * Exposes DateTime's readings to Lua as properties, with ToString as a method, and adds the
 * timestamp conversions to the OrluHelper table.
 */
#include "script/OrluHelper.h"

#include "engine/lua/Lua.h"

namespace {
using Client::Library::DateTime;
using Client::Library::OrluHelper;
VESK_LUA_BINDINGS(bindOrluHelperTime) {
    lua.bindClass<DateTime>("System.DateTime")
        .property("Year", &DateTime::Year)
        .property("Month", &DateTime::Month)
        .property("Day", &DateTime::Day)
        .property("Hour", &DateTime::Hour)
        .property("Minute", &DateTime::Minute)
        .property("Second", &DateTime::Second)
        .property("Millisecond", &DateTime::Millisecond)
        .property("DayOfWeek", &DateTime::DayOfWeek)
        .method("ToString", &DateTime::ToString);
    // OrluHelperTransformLua.cpp binds the same class name, so function names must not clash
    // between the two. FormatDateTime is not bound here.
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper")
        .staticFunction("ConvertTimestamp", &OrluHelper::ConvertTimestamp)
        .staticFunction("GetTimestamp", &OrluHelper::GetTimestamp)
        .staticFunction("FormatTime", &OrluHelper::FormatTime);
}
} // namespace

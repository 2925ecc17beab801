#include "script/OrluHelperTime.h"

#include "script/OrluHelper.h"

#include "engine/core/Format.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

namespace Client::Library {

namespace {
constexpr std::int64_t kMsPerDay = 86400000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 of a civil date, and back (H. Hinnant's algorithms).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
struct Civil {
    std::int64_t y;
    unsigned m, d;
};
Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {y + (m <= 2), m, d};
}
} // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (month < 1 || month > 12 || day < 1 || day > 31)
        throw std::out_of_range("DateTime: year, month or day out of range");
    std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    return FromReadingMs(days * kMsPerDay + ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond);
}

int DateTime::Year() const { return static_cast<int>(civilFromDays(floorDiv(m_ms, kMsPerDay)).y); }
int DateTime::Month() const { return static_cast<int>(civilFromDays(floorDiv(m_ms, kMsPerDay)).m); }
int DateTime::Day() const { return static_cast<int>(civilFromDays(floorDiv(m_ms, kMsPerDay)).d); }
int DateTime::Hour() const { return static_cast<int>((m_ms - floorDiv(m_ms, kMsPerDay) * kMsPerDay) / 3600000); }
int DateTime::Minute() const { return static_cast<int>((m_ms - floorDiv(m_ms, 3600000) * 3600000) / 60000); }
int DateTime::Second() const { return static_cast<int>((m_ms - floorDiv(m_ms, 60000) * 60000) / 1000); }
int DateTime::Millisecond() const { return static_cast<int>(m_ms - floorDiv(m_ms, 1000) * 1000); }
int DateTime::DayOfWeek() const {
    std::int64_t days = floorDiv(m_ms, kMsPerDay);
    return static_cast<int>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
}
std::string DateTime::ToString() const {
    return engine::format("{0:0000}-{1:00}-{2:00} {3:00}:{4:00}:{5:00}.{6:000}", Year(), Month(), Day(), Hour(),
                          Minute(), Second(), Millisecond());
}

DateTime OrluHelperTime::ConvertTimestamp(double timestamp) {
    if (!std::isfinite(timestamp)) throw std::out_of_range("ConvertTimestamp: the timestamp is not a finite number");
    std::int64_t utcMs = std::llround(timestamp);
    std::time_t secs = static_cast<std::time_t>(floorDiv(utcMs, 1000));
    std::tm local{};
    if (!localtime_r(&secs, &local)) throw std::out_of_range("ConvertTimestamp: the timestamp is out of range");
    return DateTime::FromReadingMs(utcMs + static_cast<std::int64_t>(local.tm_gmtoff) * 1000);
}

} // namespace Client::Library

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
    lua.bindClass<OrluHelper>("Client.Library.OrluHelper").staticFunction("ConvertTimestamp", &OrluHelper::ConvertTimestamp);
}
} // namespace

#include "script/LuaBindingUnits.h"
void Client::Library::LuaBindingUnits::OrluHelperTime() {}

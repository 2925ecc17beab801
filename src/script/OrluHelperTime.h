#pragma once
// Date-times of OrluHelper: millisecond timestamps as local calendar values,
// and date-time texts in the custom and standard date-time formats of the
// invariant culture.
#include <cstdint>
#include <string>

namespace Client::Library {

// A calendar date-time without a zone mark: a clock reading, kept as the
// milliseconds from the reading 1970-01-01 00:00:00.000 (proleptic Gregorian).
class DateTime {
public:
    DateTime() = default;
    static DateTime FromReadingMs(std::int64_t ms) {
        DateTime d;
        d.m_ms = ms;
        return d;
    }
    // year 1..9999, month 1..12, day 1..31.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);

    std::int64_t ReadingMs() const { return m_ms; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 0 Sunday .. 6 Saturday.
    int DayOfWeek() const;
    // "yyyy-MM-dd HH:mm:ss.fff"
    std::string ToString() const;

    bool operator==(const DateTime& o) const { return m_ms == o.m_ms; }
    bool operator<(const DateTime& o) const { return m_ms < o.m_ms; }

private:
    std::int64_t m_ms = 0;
};

class OrluHelperTime {
public:
    // 1970-01-01 00:00:00 UTC plus timestamp milliseconds (rounded to the
    // nearest millisecond), as the device's local date-time.
    static DateTime ConvertTimestamp(double timestamp);
    // The milliseconds since 1970-01-01 00:00:00 UTC of a local date-time,
    // by the zone's rules at that date-time (so it undoes ConvertTimestamp).
    // A reading that occurs twice (clocks set back) is its first occurrence;
    // one that never occurs (clocks set forward) is read with the offset in
    // force before the change.
    static double GetTimestamp(const DateTime& value);
    // ConvertTimestamp(timeStamp) formatted with formatString: one letter is
    // a standard format (d D f F g G m M o O r R s t T u U y Y; "" is G),
    // anything longer a custom format (d dd ddd dddd, M .. MMMM, y .. yyyyy,
    // h hh H HH m mm s ss, f .. fffffff, F .. FFFFFFF, t tt, g, z zz zzz, K,
    // : /, 'quoted' "quoted", \c, %c). A format the rules reject throws
    // engine::FormatError.
    static std::string FormatTime(std::int64_t timeStamp, const std::string& formatString);
    // value formatted as FormatTime does; offsetSeconds is value's offset from UTC.
    static std::string FormatDateTime(const DateTime& value, int offsetSeconds, const std::string& formatString);
};

} // namespace Client::Library

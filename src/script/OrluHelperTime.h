#pragma once
// Date-times of OrluHelper: millisecond timestamps as local calendar values.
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
};

} // namespace Client::Library

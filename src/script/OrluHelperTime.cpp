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

namespace {
// Offset of local time from UTC at an instant, in seconds.
long offsetAt(std::int64_t utcMs) {
    std::time_t secs = static_cast<std::time_t>(floorDiv(utcMs, 1000));
    std::tm local{};
    if (!localtime_r(&secs, &local)) throw std::out_of_range("the date-time is out of range");
    return local.tm_gmtoff;
}

const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string padded(long long v, int width) {
    std::string digits = std::to_string(v < 0 ? -v : v);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return v < 0 ? "-" + digits : digits;
}

[[noreturn]] void badFormat(const std::string& why) { throw engine::FormatError("FormatTime: " + why); }

void appendCustom(std::string& out, const DateTime& d, int offsetSeconds, const std::string& f) {
    const std::size_t n = f.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = f[i];
        std::size_t len = 1;
        while (i + len < n && f[i + len] == c) ++len;
        switch (c) {
        case 'd':
            if (len <= 2) out += padded(d.Day(), static_cast<int>(len));
            else if (len == 3) out += std::string(kDayNames[d.DayOfWeek()]).substr(0, 3);
            else out += kDayNames[d.DayOfWeek()];
            break;
        case 'M':
            if (len <= 2) out += padded(d.Month(), static_cast<int>(len));
            else if (len == 3) out += std::string(kMonthNames[d.Month() - 1]).substr(0, 3);
            else out += kMonthNames[d.Month() - 1];
            break;
        case 'y':
            if (len <= 2) out += padded(d.Year() % 100, static_cast<int>(len));
            else out += padded(d.Year(), static_cast<int>(len));
            break;
        case 'h': {
            int h = d.Hour() % 12;
            out += padded(h == 0 ? 12 : h, len >= 2 ? 2 : 1);
            break;
        }
        case 'H': out += padded(d.Hour(), len >= 2 ? 2 : 1); break;
        case 'm': out += padded(d.Minute(), len >= 2 ? 2 : 1); break;
        case 's': out += padded(d.Second(), len >= 2 ? 2 : 1); break;
        case 'f':
        case 'F': {
            if (len > 7) badFormat("more than seven fraction digits in '" + f + "'");
            long long fraction = static_cast<long long>(d.Millisecond()) * 10000; // seven digits
            for (std::size_t k = len; k < 7; ++k) fraction /= 10;
            std::string digits = padded(fraction, static_cast<int>(len));
            if (c == 'F') {
                while (!digits.empty() && digits.back() == '0') digits.pop_back();
                if (digits.empty() && !out.empty() && out.back() == '.') out.pop_back();
            }
            out += digits;
            break;
        }
        case 't': out += len == 1 ? (d.Hour() < 12 ? "A" : "P") : (d.Hour() < 12 ? "AM" : "PM"); break;
        case 'g': out += "A.D."; break;
        case 'z': {
            const int a = offsetSeconds < 0 ? -offsetSeconds : offsetSeconds;
            out += offsetSeconds < 0 ? '-' : '+';
            if (len == 1) out += std::to_string(a / 3600);
            else out += padded(a / 3600, 2);
            if (len >= 3) out += ":" + padded(a / 60 % 60, 2);
            break;
        }
        case 'K':
            len = 1;
            appendCustom(out, d, offsetSeconds, "zzz");
            break;
        case ':':
        case '/':
            len = 1;
            out += c;
            break;
        case '\'':
        case '"': {
            std::size_t k = i + 1;
            for (;; ++k) {
                if (k >= n) badFormat("unterminated quote in '" + f + "'");
                if (f[k] == c) break;
                if (f[k] == '\\') {
                    if (++k >= n) badFormat("unterminated quote in '" + f + "'");
                }
                out += f[k];
            }
            len = k - i + 1;
            break;
        }
        case '%':
            if (i + 1 >= n || f[i + 1] == '%') badFormat("'%' must precede one specifier in '" + f + "'");
            len = 1;
            break;
        case '\\':
            if (i + 1 >= n) badFormat("'\\' at the end of '" + f + "'");
            out += f[i + 1];
            len = 2;
            break;
        default: len = 1; out += c;
        }
        i += len;
    }
}
} // namespace

double OrluHelperTime::GetTimestamp(const DateTime& value) {
    const std::int64_t reading = value.ReadingMs();
    const std::int64_t day = kMsPerDay;
    // The offsets in force a day before and a day after: the candidates.
    const long before = offsetAt(reading - day);
    const long after = offsetAt(reading + day);
    auto fits = [&](long off) { return offsetAt(reading - off * 1000LL) == off; };
    long chosen = before;
    if (fits(before) && fits(after)) chosen = before > after ? before : after; // the first occurrence
    else if (fits(after)) chosen = after;
    return static_cast<double>(reading - chosen * 1000LL);
}

std::string OrluHelperTime::FormatDateTime(const DateTime& value, int offsetSeconds, const std::string& f) {
    const std::int64_t utcMs = value.ReadingMs() - static_cast<std::int64_t>(offsetSeconds) * 1000;
    const DateTime utc = DateTime::FromReadingMs(utcMs);
    std::string out;
    if (f.size() <= 1) {
        switch (f.empty() ? 'G' : f[0]) {
        case 'd': appendCustom(out, value, offsetSeconds, "MM/dd/yyyy"); break;
        case 'D': appendCustom(out, value, offsetSeconds, "dddd, dd MMMM yyyy"); break;
        case 'f': appendCustom(out, value, offsetSeconds, "dddd, dd MMMM yyyy HH:mm"); break;
        case 'F': appendCustom(out, value, offsetSeconds, "dddd, dd MMMM yyyy HH:mm:ss"); break;
        case 'g': appendCustom(out, value, offsetSeconds, "MM/dd/yyyy HH:mm"); break;
        case 'G': appendCustom(out, value, offsetSeconds, "MM/dd/yyyy HH:mm:ss"); break;
        case 'm':
        case 'M': appendCustom(out, value, offsetSeconds, "MMMM dd"); break;
        case 'o':
        case 'O': appendCustom(out, value, offsetSeconds, "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK"); break;
        case 'r':
        case 'R': appendCustom(out, utc, 0, "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'"); break;
        case 's': appendCustom(out, value, offsetSeconds, "yyyy'-'MM'-'dd'T'HH':'mm':'ss"); break;
        case 't': appendCustom(out, value, offsetSeconds, "HH:mm"); break;
        case 'T': appendCustom(out, value, offsetSeconds, "HH:mm:ss"); break;
        case 'u': appendCustom(out, utc, 0, "yyyy'-'MM'-'dd HH':'mm':'ss'Z'"); break;
        case 'U': appendCustom(out, utc, 0, "dddd, dd MMMM yyyy HH:mm:ss"); break;
        case 'y':
        case 'Y': appendCustom(out, value, offsetSeconds, "yyyy MMMM"); break;
        default: badFormat("'" + f + "' is no standard date-time format");
        }
        return out;
    }
    appendCustom(out, value, offsetSeconds, f);
    return out;
}

std::string OrluHelperTime::FormatTime(std::int64_t timeStamp, const std::string& formatString) {
    const DateTime local = ConvertTimestamp(static_cast<double>(timeStamp));
    const std::int64_t utcMs = std::llround(static_cast<double>(timeStamp));
    return FormatDateTime(local, static_cast<int>(offsetAt(utcMs)), formatString);
}

} // namespace Client::Library

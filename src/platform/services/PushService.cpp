/*
 * Converts between Unix seconds and the long English date text, in UTC both ways. Both directions
 * share the two name tables, so what one writes the other can look up, and parsing rebuilds the
 * calendar date to reject texts whose parts contradict each other.
 */
#include "platform/services/PushService.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace tp {

namespace {

// Indexed by tm_wday and tm_mon, which both count from 0, so Sunday and January must stay first.
constexpr std::array<const char*, 7> WEEKDAYS = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> MONTHS = {"January", "February", "March",     "April",   "May",      "June",
                                                "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string PushService::FormatUniversalTime(std::int64_t unixSeconds) {
    const std::time_t time = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[64];
    // 1245098730 gives tm_wday 1, tm_mon 5 and tm_year 109, hence "Monday, 15 June 2009 20:45:30".
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d", WEEKDAYS[static_cast<std::size_t>(utc.tm_wday)],
                  utc.tm_mday, MONTHS[static_cast<std::size_t>(utc.tm_mon)], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
                  utc.tm_sec);
    return text;
}

std::optional<std::int64_t> PushService::ParseUniversalTime(const std::string& text) {
    char weekday[16] = {};
    char month[16] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    // The widths of 15 leave room for the terminator in the 16-byte buffers. %n is not counted in
    // the 7 and stores how far the scan came, which exposes trailing text.
    if (std::sscanf(text.c_str(), "%15[A-Za-z], %d %15[A-Za-z] %d %d:%d:%d%n", weekday, &day, month, &year, &hour, &minute,
                    &second, &consumed) != 7 ||
        static_cast<std::size_t>(consumed) != text.size()) {
        return std::nullopt;
    }
    int monthIndex = -1;
    for (std::size_t i = 0; i < MONTHS.size(); ++i) {
        if (std::string(month) == MONTHS[i]) monthIndex = static_cast<int>(i);
    }
    // Days are only checked against 31 here; the length of the month is tested after timegm.
    if (monthIndex < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 || year < 1970 || hour < 0 ||
        minute < 0 || second < 0) {
        return std::nullopt;
    }
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = monthIndex;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    // timegm reads the fields as UTC, whatever the local time zone, normalises them in place and
    // fills in tm_wday. 31 February 2009 comes back as 3 March.
    const std::time_t time = timegm(&utc);
    // A date such as 31 February rolls over in timegm; the weekday must match the real date too.
    if (utc.tm_mday != day || utc.tm_mon != monthIndex || std::string(weekday) != WEEKDAYS[static_cast<std::size_t>(utc.tm_wday)]) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(time);
}

}  // namespace tp

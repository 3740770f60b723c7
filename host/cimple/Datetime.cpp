#include <cimple/Datetime.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/time.h>

namespace cimple {

namespace {

constexpr sint64 MAX_INTERVAL_DAYS = 99999999;
constexpr sint32 MAX_UTC_OFFSET = 999;

// Writes value as exactly WIDTH decimal digits (leading zeros) at p and
// answers the position after them; the value fits the width. The width is
// fixed at compile time so that every field is written without a loop.
template <int WIDTH>
[[gnu::always_inline]] inline char* put_digits(char* p, uint64 value)
{
    // Every field is below 10^9: two digits at a time, in 32 bits.
    static constexpr char PAIRS[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                    "8081828384858687888990919293949596979899";
    [[maybe_unused]] const auto v = static_cast<uint32>(value);
    if constexpr (WIDTH >= 2) {
        put_digits<WIDTH - 2>(p, v / 100);
        std::memcpy(p + WIDTH - 2, PAIRS + 2 * (v % 100), 2);
    } else if constexpr (WIDTH == 1) {
        p[0] = static_cast<char>('0' + v % 10);
    }
    return p + WIDTH;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian calendar).
sint64 days_from_civil(sint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const sint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<sint64>(doe) - 719468;
}

void civil_from_days(sint64 z, sint64& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const sint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<sint64>(yoe) + era * 400 + (m <= 2);
}

bool is_leap(sint64 y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned days_in_month(sint64 y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap(y) ? 29 : days[m - 1];
}

// Reads n decimal digits at p; false if one is not a digit.
bool digits(const char* p, int n, uint64& out)
{
    uint64 v = 0;
    for (int i = 0; i < n; i++) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + static_cast<uint64>(p[i] - '0');
    }
    out = v;
    return true;
}

} // namespace

Datetime Datetime::now()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    struct tm tm;
    time_t t = tv.tv_sec;
    sint32 offset = 0;
    if (localtime_r(&t, &tm))
        offset = static_cast<sint32>(tm.tm_gmtoff / 60);
    if (offset > MAX_UTC_OFFSET || offset < -MAX_UTC_OFFSET)
        offset = 0;
    uint64 usec = static_cast<uint64>(tv.tv_sec) * SEC + static_cast<uint64>(tv.tv_usec);
    return Datetime(usec, offset);
}

void Datetime::set(uint64 usec)
{
    _usec = usec;
    _utc = 0;
    _interval = true;
}

void Datetime::set(uint64 usec, sint32 utc_offset)
{
    _usec = usec;
    _utc = utc_offset;
    _interval = false;
}

size_t Datetime::ascii(char* buf) const
{
    // The empty value (a zero interval, or the epoch at offset zero) is what
    // most date-time properties of an answer hold: its text is fixed.
    if (_usec == 0 && _utc == 0) {
        static constexpr char ZERO_INTERVAL[] = "00000000000000.000000:000";
        static constexpr char EPOCH[] = "19700101000000.000000+000";
        static_assert(sizeof ZERO_INTERVAL == TEXT_SIZE + 1 && sizeof EPOCH == TEXT_SIZE + 1);
        std::memcpy(buf, _interval ? ZERO_INTERVAL : EPOCH, TEXT_SIZE + 1);
        return TEXT_SIZE;
    }
    buf[0] = '\0';
    if (_interval) {
        uint64 days = _usec / DAY;
        if (days > static_cast<uint64>(MAX_INTERVAL_DAYS))
            return 0;
        uint64 rest = _usec % DAY;
        // ddddddddhhmmss.mmmmmm:000
        char* p = put_digits<8>(buf, days);
        p = put_digits<2>(p, rest / HOUR);
        p = put_digits<2>(p, rest % HOUR / MIN);
        p = put_digits<2>(p, rest % MIN / SEC);
        *p++ = '.';
        p = put_digits<6>(p, rest % SEC);
        std::memcpy(p, ":000", 4);
        p += 4;
        *p = '\0';
        return static_cast<size_t>(p - buf);
    }
    if (_utc > MAX_UTC_OFFSET || _utc < -MAX_UTC_OFFSET)
        return 0;
    // The fields show the local time of the zone at the given offset.
    sint64 local = static_cast<sint64>(_usec / SEC) + static_cast<sint64>(_utc) * 60;
    // Floor division: a negative local time lies before 1970-01-01 00:00.
    sint64 days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
    sint64 secs = local - days * 86400;
    sint64 y;
    unsigned m, d;
    civil_from_days(days, y, m, d);
    if (y < 0 || y > 9999)
        return 0;
    // yyyymmddhhmmss.mmmmmm+utc (the year, day time and offset are in range here)
    char* p = put_digits<4>(buf, static_cast<uint64>(y));
    p = put_digits<2>(p, m);
    p = put_digits<2>(p, d);
    p = put_digits<2>(p, static_cast<uint64>(secs / 3600));
    p = put_digits<2>(p, static_cast<uint64>(secs % 3600 / 60));
    p = put_digits<2>(p, static_cast<uint64>(secs % 60));
    *p++ = '.';
    p = put_digits<6>(p, _usec % SEC);
    *p++ = _utc < 0 ? '-' : '+';
    p = put_digits<3>(p, static_cast<uint64>(_utc < 0 ? -_utc : _utc));
    *p = '\0';
    return static_cast<size_t>(p - buf);
}

String Datetime::ascii() const
{
    char buf[TEXT_SIZE + 1];
    const size_t n = ascii(buf);
    return n ? String(buf, n) : String();
}

bool Datetime::set(const char* text)
{
    if (!text)
        return false;
    size_t n = 0;
    while (n <= TEXT_SIZE && text[n])
        n++;
    if (n != TEXT_SIZE || text[14] != '.')
        return false;
    uint64 hh, mm, ss, us, tail;
    if (!digits(text + 8, 2, hh) || !digits(text + 10, 2, mm) || !digits(text + 12, 2, ss) ||
        !digits(text + 15, 6, us) || !digits(text + 22, 3, tail))
        return false;
    if (hh > 23 || mm > 59 || ss > 59)
        return false;
    uint64 time_of_day = hh * HOUR + mm * MIN + ss * SEC + us;
    if (text[21] == ':') {
        uint64 days;
        if (tail != 0 || !digits(text, 8, days))
            return false;
        set(days * DAY + time_of_day);
        return true;
    }
    if (text[21] != '+' && text[21] != '-')
        return false;
    uint64 y, mo, d;
    if (!digits(text, 4, y) || !digits(text + 4, 2, mo) || !digits(text + 6, 2, d))
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > days_in_month(static_cast<sint64>(y), static_cast<unsigned>(mo)))
        return false;
    sint32 offset = static_cast<sint32>(tail);
    if (text[21] == '-')
        offset = -offset;
    sint64 local = days_from_civil(static_cast<sint64>(y), static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 +
                   static_cast<sint64>(hh * 3600 + mm * 60 + ss);
    sint64 utc = local - static_cast<sint64>(offset) * 60;
    if (utc < 0)
        return false; // before the epoch: not representable
    set(static_cast<uint64>(utc) * SEC + us, offset);
    return true;
}

} // namespace cimple

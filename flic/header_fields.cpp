#include <cstdio>

#include "flic/flic_format.h"

namespace {

// Offsets inside header.other1, which starts at byte 20 of the header.
constexpr int kOther1 = 20;
DWORD U32At(const FlicHeader& h, int offset) {
    const BYTE* p = h.other1 + (offset - kOther1);
    return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<DWORD>(p[3]) << 24);
}
WORD U16At(const FlicHeader& h, int offset) {
    const BYTE* p = h.other1 + (offset - kOther1);
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && LeapYear(y) ? 29 : kDays[m - 1];
}

// The date in the high word and the time in the low word, as MS-DOS keeps them; false when
// the fields do not form a date and time.
bool DosStamp(DWORD stamp, FlicDate& out) {
    WORD date = static_cast<WORD>(stamp >> 16), time = static_cast<WORD>(stamp & 0xFFFF);
    FlicDate d{1980 + (date >> 9), (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2, false};
    if (d.month < 1 || d.month > 12 || d.day < 1 || d.day > DaysInMonth(d.year, d.month)) return false;
    if (d.hour > 23 || d.minute > 59 || d.second > 59) return false;
    out = d;
    return true;
}

// Seconds since 1970-01-01 UTC (civil-from-days, proleptic Gregorian calendar).
FlicDate UnixStamp(DWORD stamp) {
    long long days = stamp / 86400, secs = stamp % 86400;
    days += 719468;
    long long era = days / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return FlicDate{year, month, day, static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                    static_cast<int>(secs % 60), true};
}

}  // namespace

FlicMaking MakingOf(const FlicHeader& h) {
    // FLI files keep other things there (a.fli: 0x300 at offset 22).
    if (h.magic != kFlcMagic) return FlicMaking{};
    return FlicMaking{U32At(h, 22), U32At(h, 26), U32At(h, 30), U32At(h, 34), U16At(h, 38), U16At(h, 40)};
}

bool DecodeFlicDate(DWORD stamp, FlicDate& out) {
    if (stamp == 0) return false;
    if (!DosStamp(stamp, out)) out = UnixStamp(stamp);
    return true;
}

void FlicDateText(DWORD stamp, char (&out)[32]) {
    FlicDate d{};
    if (!DecodeFlicDate(stamp, d)) {
        std::snprintf(out, sizeof out, "none");
        return;
    }
    std::snprintf(out, sizeof out, "%04d-%02d-%02dT%02d:%02d:%02d%s", d.year, d.month, d.day, d.hour, d.minute,
                  d.second, d.utc ? "Z" : "");
}

long long PassDurationMs(const FlicHeader& h) {
    return h.frames > 0 ? static_cast<long long>(h.frames) * h.speed : 0;
}

#include "core/dates.h"

#include "viewer/clock.h"

int16_t days_in_month(int16_t year, int16_t month) {
    if (month < 1 || month > 12) return 31;
    int16_t days = days_per_month[month - 1];
    if (month == 2 && year % 4 == 0) ++days;
    return days;
}

int16_t normalise_year_month(DateYMD& date) {
    int16_t year = date.year;
    if (year < 0) return -1;
    if (year < 100) year = static_cast<int16_t>(year < 80 ? year + 2000 : year + 1900);
    if (year < 1980 || date.month < 1 || date.month > 12) return -1;
    date.year = year;
    return 0;
}

int16_t billing_month_index(const DateYMD& date) {
    int32_t index = (date.year - 1980) * 12 + (date.month - 1) + (date.day > run.closing_day ? 1 : 0);
    return static_cast<int16_t>(index);
}

void read_today() {
    read_clock(run.today);
    run.days_in_current_month = days_in_month(run.today.year, run.today.month);
    run.current_month = billing_month_index(run.today);
}

int32_t parse_digits(const char* p, int n) {
    int32_t value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        if (b < '0' || b > '9') return -1;
        value = value * 10 + (b - '0');
    }
    return value;
}

int16_t parse_date_field(const char* p, int year_digits, DateYMD& date) {
    // Each field is checked before the bytes after it are looked at, so a text that
    // ends early is never read past its terminator.
    int32_t year = parse_digits(p, year_digits);
    if (year < 0 || p[year_digits] == '\0') return -1;
    int32_t month = parse_digits(p + year_digits + 1, 2);
    if (month < 0 || p[year_digits + 3] == '\0') return -1;
    int32_t day = parse_digits(p + year_digits + 4, 2);
    if (day < 0) return -1;
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<int16_t>(month);
    date.day = static_cast<int16_t>(day);
    return 0;
}

int16_t call_month_slot(const char* p) {
    DateYMD date;
    if (parse_date_field(p, 2, date) < 0 || normalise_year_month(date) < 0) return -1;
    const int16_t index = billing_month_index(date);
    if (index > run.current_month || index < run.first_month) return -1;
    return static_cast<int16_t>(index - run.first_month);
}

int32_t parse_number_field(const char*& cursor, int16_t& status) {
    int32_t value = 0;
    int digits = 0;
    status = NUMBER_END;
    bool ended = false;
    for (int examined = 0; examined < 160 && !ended; ++examined) {
        const unsigned char b = static_cast<unsigned char>(*cursor);
        if (b == '\0') {
            status = NUMBER_END;
            ended = true;  // the cursor stays on the terminator
            break;
        }
        ++cursor;
        if (b == ' ') continue;
        if (b >= '0' && b <= '9') {
            if (++digits > 4) {
                status = NUMBER_TOO_LONG;
                ended = true;
            } else {
                value = value * 10 + (b - '0');
            }
        } else if (b == ',') {
            status = NUMBER_COMMA;
            ended = true;
        } else if (b == '\r' || b == '\n') {
            status = NUMBER_END;
            ended = true;
        } else {
            status = NUMBER_INVALID;
            ended = true;
        }
    }
    if ((status == NUMBER_COMMA || status == NUMBER_END) && digits == 0) status = NUMBER_EMPTY;
    if (status < 0) value = -1;
    return value;
}

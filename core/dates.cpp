/*
 * Parses and checks dates, and maps each one to a billing month counted from January 1980. The
 * settings in `run` (closing day, first and current month, as-of date) decide which calls count,
 * so they must be set before call_month_slot is used. That function turns a date field into a slot
 * and notes the latest counted date and the earliest one after the as-of date in two atomics,
 * which the query functions read later. The remaining code reads today's date, applies an as-of
 * date and parses comma-separated numbers.
 */
#include "core/dates.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/clock.h"

int16_t days_in_month(int16_t year, int16_t month) {
    if (month < 1 || month > 12) return 31;
    int16_t days = days_per_month[month - 1];
    // Division by 4 is enough from 1901 to 2099, as 2000 was a leap year.
    if (month == 2 && year % 4 == 0) ++days;
    return days;
}

int16_t normalise_year_month(DateYMD& date) {
    int16_t year = date.year;
    if (year < 0) return -1;
    // Two-digit years run from 1980 to 2079: 79 becomes 2079 and 80 becomes 1980. The date is
    // written only when all checks pass.
    if (year < 100) year = static_cast<int16_t>(year < 80 ? year + 2000 : year + 1900);
    if (year < 1980 || date.month < 1 || date.month > 12) return -1;
    date.year = year;
    return 0;
}

int16_t billing_month_index(const DateYMD& date) {
    // Days after the closing day belong to the next month. With closing day 20, 1998/03/20 gives
    // 18 * 12 + 2 = 218 and 1998/03/21 gives 219; late December runs on into January.
    int32_t index = (date.year - 1980) * 12 + (date.month - 1) + (date.day > run.closing_day ? 1 : 0);
    return static_cast<int16_t>(index);
}

void read_today() {
    // Must come first, as both values below are derived from run.today.
    read_clock(run.today);
    run.days_in_current_month = days_in_month(run.today.year, run.today.month);
    run.current_month = billing_month_index(run.today);
}

int32_t parse_digits(const char* p, int n) {
    int32_t value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(p[i]);
        // The terminator is no digit either, so a short text stops the loop there.
        if (b < '0' || b > '9') return -1;
        value = value * 10 + (b - '0');
    }
    return value;
}

int16_t parse_date_field(const char* p, int year_digits, DateYMD& date) {
    // Each field is checked before the bytes after it are looked at, so a text that
    // ends early is never read past its terminator.
    int32_t year = parse_digits(p, year_digits);
    // The separator may be any byte but the terminator. With two year digits, "98/03/05" is read
    // at offsets 0, 3 and 6. Whether the month and day exist is left to the callers.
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

namespace {

// The dates of calls met so far as year * 10000 + month * 100 + day. Readers of several
// threads note them at once.
constexpr int32_t NO_DATE = -1;
std::atomic<int32_t> latest_counted{NO_DATE};
std::atomic<int32_t> earliest_later{INT32_MAX};

int32_t date_key(const DateYMD& d) { return d.year * 10000 + d.month * 100 + d.day; }

DateYMD key_date(int32_t key) {
    // 19980305 splits into 1998, 3 and 5.
    return DateYMD{static_cast<int16_t>(key / 10000), static_cast<int16_t>(key / 100 % 100),
                   static_cast<int16_t>(key % 100)};
}

void note_latest(std::atomic<int32_t>& target, int32_t key) {
    int32_t seen = target.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends as soon as another thread has stored a
    // key at least as late. Relaxed order is enough because no other data depends on the value.
    while (key > seen && !target.compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
}

void note_earliest(std::atomic<int32_t>& target, int32_t key) {
    int32_t seen = target.load(std::memory_order_relaxed);
    while (key < seen && !target.compare_exchange_weak(seen, key, std::memory_order_relaxed)) {
    }
}

// The date a counted call stands for as the latest: its own, or when its month has no such day
// (1998/03/00, 1998/02/30) the first day of the billing month it is counted in.
int32_t counted_date_key(const DateYMD& d, int16_t index) {
    if (d.day >= 1 && d.day <= days_in_month(d.year, d.month)) return date_key(d);
    // Reverses billing_month_index: with closing day 20, 1998/02/30 has index 218, which gives
    // 1998/03/01.
    return date_key(DateYMD{static_cast<int16_t>(index / 12 + 1980), static_cast<int16_t>(index % 12 + 1), 1});
}

}  // namespace

// A date that gets a slot is that of a line taken as a call: recognition looks the slot up
// only once every other field of the line has passed.
int16_t call_month_slot(const char* p) {
    DateYMD date;
    if (parse_date_field(p, 2, date) < 0 || normalise_year_month(date) < 0) return -1;
    const int16_t index = billing_month_index(date);
    // Tested before the as-of date, so a call older than the first month is noted nowhere.
    if (index < run.first_month) return -1;
    // Year 0 means that no as-of date is set. A later call gets no slot, but its date is kept for
    // earliest_later_date.
    if (run.as_of_date.year != 0 && date_after(date, run.as_of_date)) {
        note_earliest(earliest_later, date_key(date));
        return -1;
    }
    if (index > run.current_month) return -1;
    note_latest(latest_counted, counted_date_key(date, index));
    return static_cast<int16_t>(index - run.first_month);
}

void forget_call_dates() {
    latest_counted.store(NO_DATE, std::memory_order_relaxed);
    earliest_later.store(INT32_MAX, std::memory_order_relaxed);
}

bool latest_counted_date(DateYMD& date) {
    const int32_t key = latest_counted.load(std::memory_order_relaxed);
    if (key == NO_DATE) return false;
    date = key_date(key);
    return true;
}

bool earliest_later_date(DateYMD& date) {
    const int32_t key = earliest_later.load(std::memory_order_relaxed);
    if (key == INT32_MAX) return false;
    date = key_date(key);
    return true;
}

bool date_after(const DateYMD& a, const DateYMD& b) {
    if (a.year != b.year) return a.year > b.year;
    if (a.month != b.month) return a.month > b.month;
    // Equal dates give false, so calls on the as-of date itself still count.
    return a.day > b.day;
}

AsOfParse parse_as_of_date(const char* text, DateYMD& date) {
    const size_t length = std::strlen(text);
    int32_t year, month, day;
    // The length is tested first, so the fixed offsets lie within the text.
    if (length == 10 && text[4] == '-' && text[7] == '-') {
        year = parse_digits(text, 4);
        month = parse_digits(text + 5, 2);
        day = parse_digits(text + 8, 2);
    } else if (length == 6) {
        year = parse_digits(text, 2);
        month = parse_digits(text + 2, 2);
        day = parse_digits(text + 4, 2);
        // A failed parse must stay negative: -1 plus 1900 would pass as the year 1899 and hide the
        // error.
        if (year >= 0) year += year < 80 ? 2000 : 1900;
    } else {
        return AS_OF_NO_DATE;
    }
    if (year < 0 || month < 0 || day < 0) return AS_OF_NO_DATE;
    if (month < 1 || month > 12 || day < 1) return AS_OF_NO_SUCH_DAY;
    if (year < 1980 || year > 2079) return AS_OF_OUT_OF_RANGE;
    // Comes last because it needs a valid month: "980230" becomes 1998-02-30 and is refused here,
    // as that February has 28 days.
    if (day > days_in_month(static_cast<int16_t>(year), static_cast<int16_t>(month))) return AS_OF_NO_SUCH_DAY;
    date = DateYMD{static_cast<int16_t>(year), static_cast<int16_t>(month), static_cast<int16_t>(day)};
    return AS_OF_PARSED;
}

void apply_as_of(const DateYMD& date) {
    run.as_of_date = date;
    // Only the date is replaced; the time of day stays. A later read_today would overwrite it with
    // the clock's date.
    run.today.year = date.year;
    run.today.month = date.month;
    run.today.day = date.day;
    run.days_in_current_month = days_in_month(date.year, date.month);
    run.current_month = billing_month_index(run.today);
}

int32_t parse_number_field(const char*& cursor, int16_t& status) {
    int32_t value = 0;
    int digits = 0;
    status = NUMBER_END;
    bool ended = false;
    // Looks at no more than 160 bytes; if none of them ends the field, the status is still
    // NUMBER_END.
    for (int examined = 0; examined < 160 && !ended; ++examined) {
        const unsigned char b = static_cast<unsigned char>(*cursor);
        if (b == '\0') {
            status = NUMBER_END;
            ended = true;  // the cursor stays on the terminator
            break;
        }
        // The cursor moves past the byte that ends the field, so after a comma the next call
        // starts on the next field.
        ++cursor;
        // Spaces are skipped anywhere, even between digits: "1 2," gives 12.
        if (b == ' ') continue;
        if (b >= '0' && b <= '9') {
            // The fifth digit ends the field as too long, leaving the cursor just after it.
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
    // A field with no digits, such as " ,", is reported as empty rather than as the number 0.
    if ((status == NUMBER_COMMA || status == NUMBER_END) && digits == 0) status = NUMBER_EMPTY;
    if (status < 0) value = -1;
    return value;
}

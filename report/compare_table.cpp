/*
 * Formats the comparison line by line through one printf-style helper and joins the lines into a
 * single string. The row loop also notes whether a total is above zero, which decides the closing
 * note.
 */
#include "report/compare_table.h"

#include <cstdarg>
#include <cstdio>

namespace {

// Text beyond 159 bytes is cut off, since vsnprintf keeps the last byte for the NUL.
[[gnu::format(printf, 1, 2)]] std::string format_line(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace

std::string compare_table_text(const CompareRecords& r) {
    const MonthSpan& s = r.range;
    std::string out = format_line("\n-- 種別比較 %04d.%02d～%04d.%02d (%dヶ月) --\n\n", s.year, s.month, s.last_year,
                                  s.last_month, s.months);
    out += "  種別  地域   月額  得した月数  損した月数        総計\n";
    bool any_pays = false;
    for (const ClassTotals& c : r.classes) {
        const bool adjacent = is_adjacent_row(c.tariff_row);
        out += format_line("   -K%d  %s  \\%4d     %3dヶ月     %3dヶ月  \\%9ld%s\n", c.class_number,
                           adjacent ? "隣接" : "市内", c.fee, c.gain_months, c.loss_months,
                           static_cast<long>(c.grand_total), c.cheapest ? "  ← 最安" : "");
        // A total of exactly 0 does not count as paying. The cheapest row keeps its mark even when
        // no class pays.
        any_pays = any_pays || c.grand_total > 0;
    }
    if (!any_pays) out += "  どの種別でも元は取れません\n";
    return out;
}

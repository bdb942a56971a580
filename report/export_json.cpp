/*
 * Builds the JSON text by joining strings, on two levels. Object collects the members of a
 * one-line object; span and row add their groups of members to an Object the caller passes in, so
 * that groups can be combined, and list lays finished objects out one to a line. report_json and
 * compare_json write the outer braces, names and indentation around these pieces themselves.
 */
#include "report/export_json.h"

#include <cstdint>

namespace {

// Members of one object on one line: {"name": value, ...}. Names and texts are fixed ASCII
// words, so nothing needs escaping.
class Object {
public:
    Object& number(const char* name, int64_t v) { return raw(name, std::to_string(v)); }
    Object& text(const char* name, const char* v) { return raw(name, std::string("\"") + v + "\""); }
    // The value goes in as it stands and must already be valid JSON, such as null, true or a
    // quoted text. The separator is put before a member when others precede it, so no comma is
    // left at the end.
    Object& raw(const char* name, const std::string& v) {
        if (!out_.empty()) out_ += ", ";
        out_ += std::string("\"") + name + "\": " + v;
        return *this;
    }
    // "name": value, ... without the braces.
    const std::string& members() const { return out_; }
    std::string done() const { return "{" + out_ + "}"; }

private:
    std::string out_;
};

Object& span(Object& o, const MonthSpan& s) {
    return o.number("year", s.year)
        .number("month", s.month)
        .number("last_year", s.last_year)
        .number("last_month", s.last_month)
        .number("months", s.months);
}

Object& row(Object& o, const RowRecord& r) {
    o.number("window_minutes", r.figures.window_minutes).number("total_minutes", r.figures.total_minutes);
    // The member is written either way, so rows have the same names whether or not there is a
    // share.
    if (r.has_share)
        o.number("share", r.share);
    else
        o.raw("share", "null");
    return o.number("window_units", r.figures.window_units)
        .number("gain", r.figures.gain)
        .number("best", r.figures.best)
        .text("verdict", verdict_name(r.verdict))
        .number("breakeven_minutes", r.breakeven_minutes);
}

std::string average(const AverageRecord& a) {
    Object o;
    return span(o, a.span).number("window_minutes", a.window_minutes).number("gain", a.gain).done();
}

std::string forecast(const ForecastRecord& f) {
    Object o;
    return span(o, f.span)
        .number("window_minutes", f.window_minutes)
        .number("charge", f.charge)
        .number("gain", f.gain)
        .text("verdict", verdict_name(f.verdict))
        .done();
}

// Items one to a line, indented.
std::string list(const std::vector<std::string>& items, const char* indent) {
    if (items.empty()) return "[]";
    std::string out = "[\n";
    // JSON allows no comma after the last item, so that one ends with a bare line feed.
    for (size_t i = 0; i < items.size(); ++i) out += indent + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    // The closing bracket stands two spaces further left than the items: an indent of four gives "
    // ]". With an indent shorter than two characters substr would throw.
    return out + std::string(indent).substr(2) + "]";
}

}  // namespace

std::string report_json(const ReportRecords& r) {
    std::vector<std::string> months;
    for (const RowRecord& m : r.months) {
        Object o;
        o.number("year", m.year).number("month", m.month);
        months.push_back(row(o, m).done());
    }
    std::vector<std::string> blocks;
    for (const AverageRecord& b : r.blocks) blocks.push_back(average(b));

    // row takes its Object by non-const reference, so a named one is needed here; a temporary
    // would not bind.
    Object avg;
    std::string out = "{\n  \"class\": " + std::to_string(r.class_number) + ",\n  \"fee\": " + std::to_string(r.fee) +
                      ",\n  \"months\": " + list(months, "    ") + ",\n  \"summary\": {\n";
    Object range;
    // Uses members and not done, so the span's values lie directly in "summary", beside "average",
    // and not in an object of their own.
    out += "    " + span(range, r.range).members() + ",\n";
    out += "    \"average\": " + row(avg, r.average).done() + ",\n";
    out += "    \"gain_months\": " + std::to_string(r.gain_months) + ", \"loss_months\": " +
           std::to_string(r.loss_months) + ", \"grand_total\": " + std::to_string(r.grand_total) + ",\n";
    out += "    \"blocks\": " + list(blocks, "      ") + ",\n";
    // The name stays in the output with null when there is no recent average, where the CSV drops
    // the record.
    out += "    \"recent\": " + (r.has_recent ? average(r.recent) : std::string("null")) + ",\n";
    out += "    \"forecast_this_month\": " + forecast(r.this_month) + ",\n";
    out += "    \"forecast_recent_pace\": " + forecast(r.recent_pace) + "\n";
    out += "  }\n}\n";
    return out;
}

std::string compare_json(const CompareRecords& r) {
    std::vector<std::string> classes;
    for (const ClassTotals& c : r.classes) {
        // cheapest goes through raw because text would turn the boolean into a quoted string.
        Object o;
        o.number("class", c.class_number)
            .text("area", area_name(c.tariff_row))
            .number("fee", c.fee)
            .number("gain_months", c.gain_months)
            .number("loss_months", c.loss_months)
            .number("grand_total", c.grand_total)
            .raw("cheapest", c.cheapest ? "true" : "false");
        classes.push_back(o.done());
    }
    Object range;
    // The span's members are placed at the top level, beside "classes"; they hold for the whole
    // comparison and are not repeated per class.
    return "{\n  " + span(range, r.range).members() + ",\n  \"classes\": " + list(classes, "    ") + "\n}\n";
}

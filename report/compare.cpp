/*
 * Evaluates the tariff classes in turn by lending the shared `run` state a month table and a fee,
 * running compute_totals on it and copying the results out. As `run` holds one evaluation at a
 * time, the caller's is saved before the first pass and put back after the last.
 */
#include "report/compare.h"

#include "report/evaluation.h"

namespace {

// The fields compute_totals sets, with the two it reads that change from class to class.
struct Evaluation {
    MonthTotals* month_table;
    int16_t fee;
    int16_t eval_first, eval_last, eval_span;
    RangeTotals range_totals;
    int16_t gain_months, loss_months;
};

// Values follow the field order of Evaluation. The month table is kept as a pointer; its records
// are not copied.
Evaluation saved_evaluation() {
    return Evaluation{run.month_table, run.fee,          run.eval_first,  run.eval_last,
                      run.eval_span,   run.range_totals, run.gain_months, run.loss_months};
}

void restore_evaluation(const Evaluation& e) {
    run.month_table = e.month_table;
    run.fee = e.fee;
    run.eval_first = e.eval_first;
    run.eval_last = e.eval_last;
    run.eval_span = e.eval_span;
    run.range_totals = e.range_totals;
    run.gain_months = e.gain_months;
    run.loss_months = e.loss_months;
}

}  // namespace

CompareRecords compare_classes(const MonthTotals* local_area, const MonthTotals* adjacent_area) {
    const Evaluation saved = saved_evaluation();
    CompareRecords r;
    int best = -1;
    for (int16_t n = 1; n <= 4; ++n) {
        ClassTotals& c = r.classes[n - 1];
        c.class_number = n;
        c.tariff_row = class_row(n);
        c.fee = tariff_classes[c.tariff_row].fee;
        const bool adjacent = is_adjacent_row(c.tariff_row);
        // compute_totals only reads the table.
        run.month_table = const_cast<MonthTotals*>(adjacent ? adjacent_area : local_area);
        // Table and fee must both be in place before compute_totals, and the results read before
        // the next pass replaces them.
        run.fee = c.fee;
        compute_totals();
        c.gain_months = run.gain_months;
        c.loss_months = run.loss_months;
        c.grand_total = grand_total();
        // Strictly greater, so a tie keeps the lower class: totals 300, 500, 500, -100 leave best
        // at 1, which is class 2.
        if (best < 0 || c.grand_total > r.classes[best].grand_total) best = n - 1;
        r.range = slot_span(run.eval_first, run.eval_last);
    }
    r.classes[best].cheapest = true;
    restore_evaluation(saved);
    return r;
}

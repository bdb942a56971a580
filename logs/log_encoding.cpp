#include "logs/log_encoding.h"

#include <cstring>

#include "core/cp932.h"
#include "core/display_text.h"
#include "core/run_state.h"

namespace {

// UTF-8 is converted a segment at a time: up to the end of a line, at most this many bytes.
constexpr size_t SEGMENT_BYTES = 4096;

constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

// Where a UTF-8 character cut by the end of the text starts, or n when none is.
size_t cut_character(const char* text, size_t n) {
    for (size_t k = 1; k <= 3 && k <= n; ++k) {
        const auto b = static_cast<unsigned char>(text[n - k]);
        if (b < 0x80) return n;
        if (b >= 0xC0) {
            const char* start = text + n - k;
            const bool cut = utf8_sequence_length(start, k) == 0 && is_valid_utf8(start, k, true);
            return cut ? n - k : n;
        }
    }
    return n;
}

// Converts the next segment of the line into cv.text: valid UTF-8 to CP932, a line that is
// no UTF-8 as it stands (from the segment where that shows on).
void convert_more(LineSource& in, LineConversion& cv) {
    if (source_read_line_bytes(in, cv.raw, SEGMENT_BYTES) == 0) cv.at_end = true;
    if (cv.at_start) {
        cv.at_start = false;
        if (cv.raw.compare(0, 3, BYTE_ORDER_MARK) == 0) cv.raw.erase(0, 3);
    }
    const bool line_ended = !cv.raw.empty() && cv.raw.back() == '\n';
    size_t take = line_ended || cv.at_end ? cv.raw.size() : cut_character(cv.raw.data(), cv.raw.size());
    if (!cv.line_as_is && has_non_ascii(cv.raw.data(), take) && !is_valid_utf8(cv.raw.data(), take, false)) {
        cv.line_as_is = true;
        ++cv.lines_as_is;
    }
    if (cv.line_as_is) {
        take = cv.raw.size();
        cv.text.append(cv.raw);
    } else if (!has_non_ascii(cv.raw.data(), take)) {
        cv.text.append(cv.raw, 0, take);
    } else {
        const size_t from = cv.marks.size();
        utf8_to_cp932(cv.raw.data(), take, cv.text, &cv.marks);
        for (size_t k = from; k < cv.marks.size(); ++k) cv.marks[k] += 1;  // a mark's last byte
        if (cv.marks.size() > from && !cv.line_marked) {
            cv.line_marked = true;
            ++cv.lines_marked;
        }
    }
    cv.raw.erase(0, take);
    if (line_ended || cv.at_end) cv.line_as_is = cv.line_marked = false;
}

// A line of a sample that is valid in both encodings: its UTF-8 reads as Japanese would.
bool plausible_utf8(const char* line, size_t n, bool cut) {
    bool long_sequence = false;
    for (size_t i = 0; i < n && !long_sequence; ++i) long_sequence = static_cast<unsigned char>(line[i]) >= 0xE0;
    if (!long_sequence) return false;
    std::string cp932;
    return utf8_to_cp932(line, cut ? cut_character(line, n) : n, cp932);
}

}  // namespace

bool is_valid_shift_jis(const char* text, size_t n, bool cut) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) {
            ++i;
            continue;
        }
        if (!is_sjis_lead(b)) return false;
        if (i + 1 == n) return cut;
        const unsigned char t = p[i + 1];
        if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
        if (b != 0x85 && b != 0x86 && sjis_code_point(b, t) == 0xFFFD) return false;
        i += 2;
    }
    return true;
}

SampleWeights weigh_sample(const char* sample, size_t n, bool cut) {
    SampleWeights w;
    size_t at = 0;
    if (n >= 3 && std::memcmp(sample, BYTE_ORDER_MARK, 3) == 0) {
        w.byte_order_mark = true;
        at = 3;
    }
    while (at < n) {
        const void* lf = std::memchr(sample + at, '\n', n - at);
        const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - sample) : n;
        const char* line = sample + at;
        const size_t len = end - at;
        const bool line_cut = cut && !lf;
        at = end + 1;
        if (!has_non_ascii(line, len)) continue;
        const bool utf8 = is_valid_utf8(line, len, line_cut);
        const bool sjis = is_valid_shift_jis(line, len, line_cut);
        if (utf8 && (!sjis || plausible_utf8(line, len, line_cut)))
            ++w.utf8_lines;
        else if (sjis)
            ++w.sjis_lines;
        else
            ++w.other_lines;
    }
    return w;
}

bool line_reads_as_utf8(const char* line, size_t n) {
    return has_non_ascii(line, n) && is_valid_utf8(line, n, false) && plausible_utf8(line, n, false);
}

bool sample_is_utf8(const char* sample, size_t n, bool cut) {
    const SampleWeights w = weigh_sample(sample, n, cut);
    return w.utf8_lines + (w.byte_order_mark ? 1 : 0) > w.sjis_lines;
}

void conversion_reset(LineConversion& cv) {
    cv.raw.clear();
    cv.text.clear();
    cv.marks.clear();
    cv.at_start = true;
    cv.at_end = false;
    cv.line_as_is = cv.line_marked = false;
    cv.lines_marked = cv.lines_as_is = 0;
}

size_t read_converted_piece(LineSource& in, LineConversion& cv, bool& unconvertible) {
    while (!cv.at_end && cv.text.size() < LINE_CAPACITY && (cv.text.empty() || cv.text.back() != '\n'))
        convert_more(in, cv);
    const size_t n = cv.text.size() < LINE_CAPACITY ? cv.text.size() : LINE_CAPACITY;
    std::memcpy(in.line, cv.text.data(), n);
    in.line[n] = '\0';
    // A mark (two bytes, kept by its last byte) that a cut at n splits belongs to both pieces.
    unconvertible = false;
    size_t kept = 0;
    for (const size_t last : cv.marks) {
        if (last <= n) unconvertible = true;
        if (last >= n) cv.marks[kept++] = last - n;
    }
    cv.marks.resize(kept);
    cv.text.erase(0, n);
    return n;
}

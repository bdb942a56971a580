#include "console/pixel_presenter.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <string>
#include <vector>

#include "console/layer_state.h"
#include "console/pixel_font.h"
#include "console/pixel_render.h"
#include "console/pixel_window.h"
#include "console/png_file.h"
#include "core/fatal.h"
#include "core/named_file.h"
#include "core/run_state.h"
#include "core/text_stream.h"

namespace {

constexpr int MESSAGE_SECONDS = 2;
constexpr uint8_t MESSAGE_ATTR = 0xA5;  // reverse cyan: apart from the green bars

struct SnapshotState {
    std::string message;    // Shift-JIS; empty when none stands
    timespec until{};       // when the message goes
    bool message_changed = false;
    std::string last_name;
    ConsoleModel shown;     // the model with the message over it
};
SnapshotState snap;

struct BatchState {
    std::string path;
    bool written = false;
};
BatchState batch;

bool window_on = false;

timespec monotonic_now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}

bool before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The message stands on the last row presented on a 24-row terminal: the status bar of the
// wide layout, and a row the narrow layout leaves empty below its table.
constexpr int MESSAGE_ROW = 23;

// The cell word of a Shift-JIS character as the text screen stores it (JIS row - 0x20 in the
// low byte, column in the high byte); half-width characters are their byte.
uint16_t sjis_cell_word(unsigned lead, unsigned trail) {
    const unsigned a = (lead * 2) & 0xFF;
    unsigned t = (trail - 0x1F) & 0xFF;
    if (t < 0x80) t = (t + 0xDE + (t < 0x61 ? 1 : 0)) & 0xFF;
    const unsigned w = (((a * 256 + t) - 0x5F) & 0xFFFF) & 0x7F7F;
    return static_cast<uint16_t>((w & 0xFF) << 8 | w >> 8);
}

// Puts the message over the status line of `m`, padded with blanks and cut at a whole character.
void lay_message(ConsoleModel& m, const std::string& text) {
    const int row = MESSAGE_ROW, width = SCREEN_COLS;
    uint16_t* chars = &m.chars[row * SCREEN_COLS];
    uint16_t* attrs = &m.attrs[row * SCREEN_COLS];
    int col = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.c_str());
    auto put = [&](uint16_t word) {
        chars[col] = word;
        attrs[col] = MESSAGE_ATTR;
        ++col;
    };
    put(' ');
    while (*p && col < width) {
        const unsigned b = *p;
        if (((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) && p[1]) {
            if (col + 2 > width) break;
            const uint16_t word = sjis_cell_word(b, p[1]);
            put(word);
            put(static_cast<uint16_t>(word + 0x80));
            p += 2;
        } else {
            put(static_cast<uint16_t>(b));
            ++p;
        }
    }
    while (col < width) put(' ');
}

void show_message(const std::string& text) {
    snap.message = text;
    snap.until = monotonic_now();
    snap.until.tv_sec += MESSAGE_SECONDS;
    snap.message_changed = true;
    layer.changed = true;
}

constexpr int SNAPSHOT_NAMES = 99;

// The names of this second's snapshots: xub-YYYYMMDD-HHMMSS.png, then -2 ... -99.
std::vector<std::string> snapshot_names() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char base[40];
    strftime(base, sizeof base, "xub-%Y%m%d-%H%M%S", &local);
    std::vector<std::string> names{std::string(base) + ".png"};
    for (int n = 2; n <= SNAPSHOT_NAMES; ++n) names.push_back(std::string(base) + "-" + std::to_string(n) + ".png");
    return names;
}

// The error line of the pixel presenter: "【XUB】 message" on standard error.
void report_error(const std::string& message) {
    stream_printf(std_err(), "【XUB】 %s\n", message.c_str());
    stream_flush(std_err());
}

}  // namespace

bool pixel_fonts_ready(std::string& error) {
    const char* dir = std::getenv(FONT_DIR_VARIABLE);
    return pixel_fonts_load(error, dir && *dir ? dir : PIXEL_FONT_DIR);
}

void take_snapshot() {
    std::string error;
    if (!pixel_fonts_ready(error)) {
        show_message("画面を保存できません: " + error);
        return;
    }
    RgbImage image;
    render_console(displayed_model(), image);
    const std::vector<std::string> names = snapshot_names();
    std::string bytes;
    if (!encode_png(image, names.front(), bytes, error)) {
        show_message("画面を保存できません: " + error);
        return;
    }
    // Linked in under the first free name: nothing is ever overwritten.
    size_t chosen = 0;
    const NewFileResult result = write_new_named_file(names, bytes, chosen, error);
    if (result == NewFileResult::none_free) error = "空いた名前がありません (" + names.back() + " まで)";
    if (result != NewFileResult::written) {
        show_message("画面を保存できません: " + error);
        return;
    }
    const std::string& name = names[chosen];
    snap.last_name = name;
    char cwd[PATH_CAPACITY];
    const std::string where = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + name : name;
    show_message("画面を保存しました: " + where);
}

const std::string& last_snapshot_name() { return snap.last_name; }

const std::string& snapshot_message() { return snap.message; }

const ConsoleModel& shown_model(bool& message_changed) {
    if (!snap.message.empty() && !before(monotonic_now(), snap.until)) {
        snap.message.clear();
        snap.message_changed = true;
    }
    message_changed = snap.message_changed;
    snap.message_changed = false;
    if (snap.message.empty()) return displayed_model();
    snap.shown = displayed_model();
    lay_message(snap.shown, snap.message);
    return snap.shown;
}

void set_png_batch(const std::string& path) {
    batch.path = path;
    batch.written = false;
}

bool png_batch_set() { return !batch.path.empty(); }

void png_batch_ready() {
    if (batch.path.empty() || batch.written) return;
    batch.written = true;
    std::string error;
    RgbImage image;
    if (pixel_fonts_ready(error)) {
        render_console(displayed_model(), image);
        if (write_png_file(batch.path, image, error)) return;
    }
    run_exit_cleanup();
    report_error(error);
    exit_program(1);
}

void png_batch_finish() { png_batch_ready(); }

bool window_presenter_start(int scale, std::string& error) {
    if (!window_supported()) {
        window_open(scale, error);
        return false;
    }
    if (!pixel_fonts_ready(error)) return false;
    if (!window_open(scale, error)) return false;
    console_set_headless(true);
    window_on = true;
    layer.changed = true;
    return true;
}

bool window_presenter_on() { return window_on; }

void window_presenter_show() {
    if (!window_on) return;
    bool message_changed = false;
    const ConsoleModel& m = shown_model(message_changed);
    if (!layer.changed && !message_changed) return;
    layer.changed = false;
    static RgbImage image;
    render_console(m, image);
    window_show(image);
}

void window_presenter_stop() {
    if (!window_on) return;
    window_on = false;
    window_close();
}

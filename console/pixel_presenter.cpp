#include "console/pixel_presenter.h"

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "console/cell_view.h"
#include "console/console_state.h"
#include "console/pixel_font.h"
#include "console/pixel_render.h"
#include "console/png_file.h"
#include "core/clock.h"
#include "core/fatal.h"
#include "core/named_file.h"
#include "core/run_state.h"
#include "core/text_stream.h"

namespace {

constexpr int64_t MESSAGE_MS = 2000;
constexpr uint8_t MESSAGE_ATTR = 0xA5;  // reverse cyan: apart from the green bars

struct SnapshotState {
    std::string message;    // Shift-JIS; empty when none stands
    int64_t until_ms = 0;   // when the message goes (monotonic_ms)
    bool message_changed = false;
    ConsoleModel shown;     // the model with the message over it
};
SnapshotState snap;

struct BatchState {
    std::string path;
    bool written = false;
};
BatchState batch;

// The message stands on the last row presented on a 24-row terminal: the status bar of the
// wide layout, and a row the narrow layout leaves empty below its table.
constexpr int MESSAGE_ROW = 23;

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
    snap.until_ms = monotonic_ms() + MESSAGE_MS;
    snap.message_changed = true;
    console_state.changed = true;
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
    char cwd[PATH_CAPACITY];
    const std::string where = ::getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + name : name;
    show_message("画面を保存しました: " + where);
}

const ConsoleModel& shown_model(bool& message_changed) {
    if (!snap.message.empty() && monotonic_ms() >= snap.until_ms) {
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

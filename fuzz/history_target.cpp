// Fuzz target: XUB.DAT read, written and read again. The input is a byte of what the directory
// holds (bits 0-2: XUB.DAT a regular file with the rest of the input, absent, a FIFO, a
// directory, a link to a FIFO, or a link to a regular file; bit 3: a leftover of the rewrite
// older than ten minutes; bit 4: a younger one; bit 5: neighbours that are the user's own, aged
// too: XUB.DAT.backup, a dated copy and a second name of a hard link), the tariff class, the
// figure frame (16 bits) and the month's window units (32 bits) to be written, then the old
// XUB.DAT. Reading must give a figure frame of the figure's own and a loss flag; writing
// replaces a regular or absent XUB.DAT with exactly the two lines and leaves anything else
// alone; the old leftover goes, the young one and the neighbours stay, no other file appears;
// and what was written reads back.
#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include "core/run_state.h"
#include "core/run_tables.h"
#include "fuzz/fuzz_support.h"
#include "logs/history.h"

namespace {

std::string dir;

enum Holds { regular_file = 0, absent = 1, fifo = 2, directory = 3, link_to_fifo = 4, link_to_file = 5 };

const char stale_name[] = ".XUB.DAT.new-0ldTmp";
const char young_name[] = ".XUB.DAT.new-y0ung1";
const char* const neighbour_names[] = {"XUB.DAT.backup", "XUB.DAT.261101", "XUB.DAT.hardln", "XUB.DAT.0ldTmp"};

std::set<std::string> entries() {
    std::set<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) fuzz_fail("cannot read %s", dir.c_str());
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.insert(e->d_name);
    ::closedir(d);
    return names;
}

void empty_directory() {
    for (const std::string& name : entries()) {
        const std::string path = dir + name;
        if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
    }
}

void make_temp(const char* name, time_t age) {
    write_file(dir + name, "1.11\r\n", 6);
    const struct timeval when[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
    ::utimes((dir + name).c_str(), when);
}

bool is_figure_frame(int v) { return v >= 0 && v <= 18 && v % 3 == 0; }

mode_t kind_of(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    dir = private_dir("history");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const int holds = data[0] & 7;
    if (holds > link_to_file) return 0;
    const bool stale = data[0] & 8, young = data[0] & 16, neighbours = data[0] & 32;
    const int16_t frame = static_cast<int16_t>(data[2] | data[3] << 8);
    const int32_t units = static_cast<int32_t>(static_cast<uint32_t>(data[4]) | static_cast<uint32_t>(data[5]) << 8 |
                                               static_cast<uint32_t>(data[6]) << 16 | static_cast<uint32_t>(data[7]) << 24);
    const std::string path = dir + "XUB.DAT";

    empty_directory();
    switch (holds) {
    case regular_file: write_file(path, data + 8, size - 8); break;
    case fifo: ::mkfifo(path.c_str(), 0644); break;
    case directory: ::mkdir(path.c_str(), 0755); break;
    case link_to_fifo:
        ::mkfifo((dir + "pipe").c_str(), 0644);
        ::symlink("pipe", path.c_str());
        break;
    case link_to_file:
        write_file(dir + "file", data + 8, size - 8);
        ::symlink("file", path.c_str());
        break;
    default: break;
    }
    if (stale) make_temp(stale_name, 660);
    if (young) make_temp(young_name, 0);
    if (neighbours) {
        for (const char* name : neighbour_names) make_temp(name, 660);
        ::link((dir + "XUB.DAT.hardln").c_str(), (dir + "hardln").c_str());
    }
    const mode_t kind_before = kind_of(path);

    reset_run_state();
    std::snprintf(run.history_path, sizeof run.history_path, "%s", path.c_str());
    run.history_enabled = 1;
    run.fee = tariff_classes[data[1] % 4].fee;
    read_history();
    if (!is_figure_frame(run.figure_frame)) fuzz_fail("figure frame %d read", run.figure_frame);
    if (run.last_run_loss != 0 && run.last_run_loss != 1) fuzz_fail("loss flag %d read", run.last_run_loss);
    if (holds != regular_file && holds != link_to_file && (run.figure_frame != 0 || run.last_run_loss != 0))
        fuzz_fail("something was read from an XUB.DAT that is no regular file");

    run.month_count = 1;
    allocate_run_tables();
    run.report_first_month = run.report_last_month = 0;
    run.month_table[0].window_units = units;
    run.figure_frame = frame;
    write_history();
    release_run_tables();

    const bool replaceable = holds == regular_file || holds == absent;
    char expected[64];
    std::snprintf(expected, sizeof expected, "1.11\r\n%04d,%04d\r\n", frame, static_cast<int>(units));
    if (replaceable && read_file(path) != expected) fuzz_fail("XUB.DAT does not hold what was written");
    if (!replaceable && kind_of(path) != kind_before) fuzz_fail("an XUB.DAT that is no regular file was replaced");
    if (holds == link_to_file && read_file(dir + "file") != std::string(reinterpret_cast<const char*>(data + 8), size - 8))
        fuzz_fail("the file behind a linked XUB.DAT was changed");
    std::set<std::string> want;
    want.insert("XUB.DAT");  // written where there was none
    if (holds == link_to_fifo) want.insert("pipe");
    if (holds == link_to_file) want.insert("file");
    if (young) want.insert(young_name);
    if (neighbours) {
        want.insert(std::begin(neighbour_names), std::end(neighbour_names));
        want.insert("hardln");
    }
    if (entries() != want) {
        std::string seen;
        for (const std::string& n : entries()) seen += n + " ";
        fuzz_fail("the directory holds %s", seen.c_str());
    }

    reset_run_state();
    std::snprintf(run.history_path, sizeof run.history_path, "%s", path.c_str());
    run.history_enabled = 1;
    run.fee = tariff_classes[data[1] % 4].fee;
    read_history();
    if (replaceable) {
        const int want_frame = is_figure_frame(frame) ? frame : 0;
        if (run.figure_frame != want_frame) fuzz_fail("frame %d written, %d read back", frame, run.figure_frame);
        // The program writes frames of 0 to 20; four digits of each field are read back.
        if (frame >= 0 && frame <= 9999 && units >= 0 && units <= 9999 && run.last_run_loss != (units * 10 < run.fee ? 1 : 0))
            fuzz_fail("units %d written against fee %d, loss flag %d read back", static_cast<int>(units), run.fee,
                      run.last_run_loss);
    }
    return 0;
}

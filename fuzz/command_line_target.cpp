// Fuzz target: the command line. The input is a byte of settings (bits 0-1: standard output a
// file, /dev/full or closed; bit 2: XUB.DAT a FIFO), then the arguments, separated by NULs;
// after a double NUL come the bytes of standard input (keys for the help pages), and after a
// second double NUL the bytes of a log named TELFEE.TEL. The program runs as main runs it, from
// the parse to the exit, in a child process (so that each run starts from the program's own
// start, statics included), in a directory of its own holding four small logs and an XUB.DAT,
// with the clock at 2026-12-20 12:00 and standard error in a file. Every run must end with status 0
// and some output, or with status 1 and an error line or screen (on standard error when standard
// output fails, which is then always the end); a failed run leaves XUB.DAT as it was, a finished
// one as it was or a history; a FIFO named XUB.DAT stays one; no temporary file stays.
//
// Arguments are kept inside the directory: "/" after the first byte becomes "_", ".." becomes
// ".", and an argument starting with "/" that names something existing starts with "-" instead.
// An input that names the FIFO as a log is skipped, as reading it waits for a writer.
// Runs that open the viewer find no terminal: run the fuzzer without one (fuzz/run.sh uses setsid).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/driver.h"
#include "core/clock.h"
#include "core/fatal.h"
#include "core/run_state.h"
#include "core/text_stream.h"
#include "fuzz/exit_seam.h"
#include "fuzz/fuzz_support.h"

extern "C" void __sanitizer_set_report_fd(void* fd) __attribute__((weak));

namespace {

std::string dir;
int dir_fd = -1;

// The logs and the history every run starts from (Shift-JIS where it matters, as octal escapes).
const char* const wterm_log =
    "; WTERM\r\n\r\n"
    "2026/10/01  22:40:16   00:44:09    15  : Road-4 BBS\r\n"
    "2026/11/02  18:06:53   00:31:24    11  : ASCII-NET\r\n"
    "2026/12/05  23:50:17   01:11:57     4  : NIFTY-Serve\r\n";
const char* const kt_log =
    "KmTerm \x97\xbf\x8b\xe0\r\n"
    "26/11/02 Mon  23:09:10   00:49:02  NIFTY-Serve\r\n"
    "26/12/03 Thu  07:45:17   00:21:39  Road-4 BBS\r\n";
const char* const phone_log =
    "#  host                   date         start    end\r\n"
    "NIFTY-Serve                 2026/10/02     14:40:03  15:00:59\r\n"
    "PC-VAN                      2026/12/05     22:25:56  23:22:14\r\n";
// Named in another letter case: found by the search for the default names.
const char* const pterm_log = "2026/12/01 23:30:00   00:45:00  Peoplenet\r\n";
const char history_text[] = "1.11\r\n0003,0100\r\n";

const std::set<std::string> fixture = {"WTERM.TEL", "KT.TEL", "PHONE.TXT", "pterm.Tel", "XUB.DAT"};

std::vector<std::string> entries() {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) fuzz_fail("cannot read %s", dir.c_str());
    while (const dirent* e = ::readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    ::closedir(d);
    return names;
}

void remove_entry(const std::string& path) {
    if (::unlink(path.c_str()) != 0) ::rmdir(path.c_str());
}

void lay_out_directory(const std::string& log, bool fifo) {
    for (const std::string& name : entries())
        if (!fixture.count(name) || name == "XUB.DAT") remove_entry(dir + name);
    if (fifo)
        ::mkfifo((dir + "XUB.DAT").c_str(), 0644);
    else
        write_file(dir + "XUB.DAT", history_text, sizeof history_text - 1);
    if (!log.empty()) write_file(dir + "TELFEE.TEL", log.data(), log.size());
}

// Splits at the first double NUL: what comes before it, and the rest after it.
std::string take_section(std::string& rest) {
    const size_t at = rest.find(std::string(2, '\0'));
    std::string head = rest.substr(0, at);
    rest = at == std::string::npos ? std::string() : rest.substr(at + 2);
    return head;
}

std::string confined(std::string arg) {
    for (size_t i = 1; i < arg.size(); ++i)
        if (arg[i] == '/') arg[i] = '_';
    if (arg == "..") arg = ".";
    struct stat st;
    if (!arg.empty() && arg[0] == '/' && ::lstat(arg.c_str(), &st) == 0) arg[0] = '-';
    return arg;
}

bool holds(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

// Every input forks this process: a small quarantine keeps it small (a run of the program
// allocates little, so 8 MB still hold everything it frees).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=8"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A viewer run must find no terminal, or it would take over the fuzzer's.
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0) {
        ::close(tty);
        ::setsid();
        tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (tty >= 0) fuzz_fail("a terminal is at hand: run this without one (setsid -w)");
    }
    // As main sets them up, in a locale whose streams carry the Shift-JIS bytes checked below.
    std::setlocale(LC_CTYPE, "C");
    std::signal(SIGPIPE, SIG_IGN);
    dir = private_dir("command_line");
    dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    write_file(dir + "WTERM.TEL", wterm_log, std::strlen(wterm_log));
    write_file(dir + "KT.TEL", kt_log, std::strlen(kt_log));
    write_file(dir + "PHONE.TXT", phone_log, std::strlen(phone_log));
    write_file(dir + "pterm.Tel", pterm_log, std::strlen(pterm_log));
    set_clock_source(read_fixed_now);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    enum Output { to_file = 0, to_full_disk = 1, closed = 2 };
    const int output = (data[0] & 3) == 3 ? to_file : data[0] & 3;
    const bool fifo = data[0] & 4;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string arg_text = take_section(rest);
    const std::string keys = take_section(rest);
    const std::string log = rest;

    std::vector<std::string> args{"xub"};
    size_t from = 0;
    while (from <= arg_text.size() && !arg_text.empty()) {
        size_t to = arg_text.find('\0', from);
        if (to == std::string::npos) to = arg_text.size();
        args.push_back(confined(arg_text.substr(from, to - from)));
        from = to + 1;
    }
    if (args.size() > 40) return 0;
    // A FIFO given as a log is read as the user means it to be: it waits for a writer.
    if (fifo)
        for (const std::string& a : args)
            if (a == "XUB.DAT") return 0;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    lay_out_directory(log, fifo);
    write_file(dir + ".keys", keys.data(), keys.size());
    const int status = run_in_child(
        [&] {
            // Sanitizer reports go where the fuzzer's own output goes.
            const int report = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
            if (__sanitizer_set_report_fd) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(report)));
            report_fd() = report;
            if (::fchdir(dir_fd) != 0) fuzz_fail("cannot enter %s", dir.c_str());
            const int keys_fd = ::open(".keys", O_RDONLY | O_CLOEXEC);
            const int out_fd = output == to_full_disk ? ::open("/dev/full", O_WRONLY | O_CLOEXEC)
                                                      : ::open(".out", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const int err_fd = ::open(".err", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (keys_fd < 0 || out_fd < 0 || err_fd < 0) fuzz_fail("cannot open the standard streams' files");
            ::dup2(keys_fd, 0);
            ::dup2(out_fd, 1);
            ::dup2(err_fd, 2);
            for (int fd : {keys_fd, out_fd, err_fd}) ::close(fd);
            if (output == closed) ::close(1);
            init_standard_streams();
            initialise_run(static_cast<int>(args.size()), argv.data());
            exit_program(run_main_flow());
        },
        10);

    const std::string out = output == to_file ? read_file(dir + ".out") : std::string();
    const std::string err = read_file(dir + ".err");
    struct stat st;
    const bool still_fifo = ::lstat((dir + "XUB.DAT").c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    const std::string history = fifo ? std::string(history_text) : read_file(dir + "XUB.DAT");
    if (status != 0 && status != 1) fuzz_fail("exit status %d", status);
    if (fifo && !still_fifo) fuzz_fail("the FIFO named XUB.DAT was replaced");
    if (output != to_file && (status != 1 || !holds(err, "\201\171XUB\201\172 ")))
        fuzz_fail("standard output lost: status %d, standard error %s", status, err.c_str());
    if (output == to_file && status == 0 && out.empty()) fuzz_fail("status 0 and no output");
    if (status == 1) {
        // "\201\171XUB\201\172" is the error line's mark; the others head the option and missing-file screens.
        const bool told = holds(out, "\201\171XUB\201\172 ") || holds(err, "\201\171XUB\201\172 ") ||
                          holds(out, "\203I\203v\203V\203\207\203\223\203G\203\211\201[ = ") ||
                          holds(out, "\203t\203@\203C\203\213\202\252\202\310\202\242\202\346 = ");
        if (!told) fuzz_fail("status 1 without an error line or screen");
        if (history != history_text) fuzz_fail("a failed run changed XUB.DAT");
    }
    if (history != history_text && (history.compare(0, 6, "1.11\r\n") != 0 || history.size() < 10 ||
                                    history.compare(history.size() - 2, 2, "\r\n") != 0))
        fuzz_fail("XUB.DAT is no history");
    for (const std::string& name : entries())
        if (name.size() == 14 && name.compare(0, 8, "XUB.DAT.") == 0) fuzz_fail("temporary file %s left", name.c_str());
    return 0;
}

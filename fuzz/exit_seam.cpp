#include "fuzz/exit_seam.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_support.h"

// libFuzzer's coverage counters of this program (absent without -fsanitize=fuzzer) and the
// sanitizers' hooks (absent without a sanitizer).
extern "C" {
extern uint8_t __start___sancov_cntrs[] __attribute__((weak));
extern uint8_t __stop___sancov_cntrs[] __attribute__((weak));
void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));
int __llvm_profile_write_file(void) __attribute__((weak));  // a coverage build's profile
[[noreturn]] void __real_exit(int status);
}

namespace {

struct ProgramExit {
    int status;
};

enum class Mode { none, in_process, in_child };
Mode mode = Mode::none;

// Shared with the child: whether it died of a sanitizer report, and its coverage counts.
struct Shared {
    volatile int sanitizer_died;
    uint8_t counters[1];
};
Shared* shared = nullptr;
size_t counter_bytes = 0;

void hand_back_counters() {
    if (shared && counter_bytes) std::memcpy(shared->counters, __start___sancov_cntrs, counter_bytes);
    if (__llvm_profile_write_file) __llvm_profile_write_file();
}

void on_sanitizer_death() {
    if (mode != Mode::in_child || !shared) return;
    shared->sanitizer_died = 1;
    hand_back_counters();
}

}  // namespace

// exit() itself, for every caller once the link wraps it. In this process, the program's frames
// are unwound up to run_to_exit; in a child, the coverage is handed back and the child ends.
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (mode == Mode::in_process) {
        mode = Mode::none;
        throw ProgramExit{status};
    }
    if (mode == Mode::in_child) {
        hand_back_counters();
        std::fflush(nullptr);
        _exit(status);
    }
    __real_exit(status);
}

int run_to_exit(const std::function<void()>& body) {
    mode = Mode::in_process;
    try {
        body();
    } catch (const ProgramExit& e) {
        mode = Mode::none;
        return e.status;
    }
    mode = Mode::none;
    return RETURNED_WITHOUT_EXIT;
}

int run_in_child(const std::function<void()>& body, unsigned seconds) {
    if (!shared) {
        if (__start___sancov_cntrs && +__stop___sancov_cntrs > +__start___sancov_cntrs)
            counter_bytes = static_cast<size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
        void* m = ::mmap(nullptr, sizeof(Shared) + counter_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) fuzz_fail("cannot map memory to share with the child");
        shared = static_cast<Shared*>(m);
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(on_sanitizer_death);
    }
    shared->sanitizer_died = 0;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) fuzz_fail("cannot fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::signal(SIGALRM, SIG_DFL);
        ::alarm(seconds);
        mode = Mode::in_child;
        body();
        hand_back_counters();
        _exit(RETURNED_WITHOUT_EXIT & 0xFF);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (counter_bytes) std::memcpy(__start___sancov_cntrs, shared->counters, counter_bytes);
    if (shared->sanitizer_died) fuzz_fail("the run failed a sanitizer check (its report is above)");
    if (WIFSIGNALED(status)) {
        if (WTERMSIG(status) == SIGALRM) fuzz_fail("the run did not end within %u s", seconds);
        fuzz_fail("the run died of signal %d", WTERMSIG(status));
    }
    const int code = WEXITSTATUS(status);
    return code == (RETURNED_WITHOUT_EXIT & 0xFF) ? RETURNED_WITHOUT_EXIT : code;
}

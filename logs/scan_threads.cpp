#include "logs/scan_threads.h"

#include <sched.h>

#include <thread>

#include "logs/scan_lines.h"

namespace part_scan {

namespace {

// Where the threads of a scan start: a processor of their own each, the starting thread's
// first, among those the run may use.
struct Placement {
    cpu_set_t allowed;
    size_t cpus[MOST_PARTS];
    size_t count = 0;
};

void place_threads(Placement& pl) {
    pl.count = 0;
    if (::sched_getaffinity(0, sizeof pl.allowed, &pl.allowed) != 0) return;
    const int cpu = ::sched_getcpu();
    const size_t here = cpu >= 0 && cpu < CPU_SETSIZE ? static_cast<size_t>(cpu) : CPU_SETSIZE;
    if (here < CPU_SETSIZE && CPU_ISSET(here, &pl.allowed)) pl.cpus[pl.count++] = here;
    for (size_t c = 0; c < CPU_SETSIZE && pl.count < MOST_PARTS; ++c)
        if (c != here && CPU_ISSET(c, &pl.allowed)) pl.cpus[pl.count++] = c;
}

// Moves the calling thread, which reads part j, to its processor and leaves it free to move
// again. Left where it was made, a new thread shares the processor of the thread that made
// it, often for tens of milliseconds while others stand idle.
void start_on(const Placement& pl, size_t j) {
    if (pl.count < 2) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(pl.cpus[j % pl.count], &one);
    if (::sched_setaffinity(0, sizeof one, &one) == 0) ::sched_setaffinity(0, sizeof pl.allowed, &pl.allowed);
}

}  // namespace

int usable_processors() {
    cpu_set_t set;
    int n = 0;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
    if (n <= 0) n = static_cast<int>(std::thread::hardware_concurrency());
    return n < 1 ? 1 : n;
}

// The parts after the first are read by threads of their own, the first by the calling
// thread, as are any no thread could be started for.
void read_parts(std::vector<std::unique_ptr<Part>>& parts, const Formats& fm) {
    Placement placement;
    place_threads(placement);
    std::vector<std::thread> threads;
    std::vector<Part*> left;  // parts no thread could be started for
    threads.reserve(parts.size());
    for (size_t j = 1; j < parts.size(); ++j) {
        try {
            threads.emplace_back([&placement, j, part = parts[j].get(), &fm] {
                start_on(placement, j);
                scan_part(part, &fm);
            });
        } catch (...) {
            left.push_back(parts[j].get());
        }
    }
    scan_part(parts[0].get(), &fm);
    for (Part* p : left) scan_part(p, &fm);
    for (std::thread& t : threads) t.join();
}

}  // namespace part_scan

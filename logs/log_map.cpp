#include "logs/log_map.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace {

std::atomic<uintptr_t> mapped_low{0};
std::atomic<uintptr_t> mapped_high{0};
std::atomic<bool> faulted{false};
uintptr_t page_size = 4096;
struct sigaction previous_bus_action;

// A read of a mapped page the file no longer has: the page becomes zeros and the scan goes
// on. A bus error anywhere else is given to the disposition before ours, by faulting again.
void on_bus_error(int, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
    if (at >= mapped_low.load() && at < mapped_high.load()) {
        void* page = reinterpret_cast<void*>(at & ~(page_size - 1));
        if (::mmap(page, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
            faulted.store(true);
            errno = saved_errno;
            return;
        }
    }
    ::sigaction(SIGBUS, &previous_bus_action, nullptr);
    errno = saved_errno;
}

uintptr_t page_floor(uintptr_t a) { return a & ~(page_size - 1); }

}  // namespace

bool map_log(int fd, int64_t size, LogMap& m) {
    m = {};
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page > 0) page_size = static_cast<uintptr_t>(page);
    if (size <= 0 || static_cast<uint64_t>(size) > SIZE_MAX / 4) return false;
    const size_t bytes = static_cast<size_t>(size);
    const size_t span = page_floor(bytes + page_size - 1) + page_size;
    // The file, one page longer than it is, and that page made zeros. (Mapped the other way
    // round, the file over a mapping of zeros, its pages would not be given back.)
    void* area = ::mmap(nullptr, span, PROT_READ, MAP_PRIVATE, fd, 0);
    if (area == MAP_FAILED) return false;
    void* last = static_cast<unsigned char*>(area) + span - page_size;
    if (::mmap(last, page_size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
        ::munmap(area, span);
        return false;
    }
    ::madvise(area, bytes, MADV_SEQUENTIAL);
    struct sigaction action {};
    action.sa_sigaction = on_bus_error;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    faulted.store(false);
    mapped_low.store(reinterpret_cast<uintptr_t>(area));
    mapped_high.store(reinterpret_cast<uintptr_t>(area) + span);
    if (::sigaction(SIGBUS, &action, &previous_bus_action) != 0) {
        mapped_low.store(0);
        mapped_high.store(0);
        ::munmap(area, span);
        return false;
    }
    m.data = static_cast<const unsigned char*>(area);
    m.size = size;
    m.span = span;
    return true;
}

void unmap_log(LogMap& m) {
    if (!m.data) return;
    ::sigaction(SIGBUS, &previous_bus_action, nullptr);
    mapped_low.store(0);
    mapped_high.store(0);
    ::munmap(const_cast<unsigned char*>(m.data), m.span);
    m = {};
}

bool log_map_faulted() { return faulted.load(std::memory_order_relaxed); }

void release_log_pages(const unsigned char* from, const unsigned char* to) {
    const uintptr_t low = page_floor(reinterpret_cast<uintptr_t>(from));
    const uintptr_t high = page_floor(reinterpret_cast<uintptr_t>(to));
    if (low < high) ::madvise(reinterpret_cast<void*>(low), high - low, MADV_DONTNEED);
}

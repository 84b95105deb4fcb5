#include <time.h>

#include "platform/kernel/kernel_testing.h"
#include "platform/win16.h"

namespace {

DWORD (*g_clock)() = nullptr;

}  // namespace

DWORD GetWorkMicroseconds() {
    if (g_clock != nullptr) return g_clock();
    // The thread's processor time: the waits between frames and other programs do not count.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    auto us = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
    return static_cast<DWORD>(us);
}

namespace kernel_testing {
void SetWorkClock(DWORD (*clock)()) { g_clock = clock; }
}  // namespace kernel_testing

// The tick count and the C run-time's getcwd.
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/user/real_clock.h"

namespace platform {

DWORD MonotonicTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    auto ms = static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000u;
    return static_cast<DWORD>(ms);
}

void SleepMilliseconds(DWORD ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1'000'000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform

DWORD GetTickCount() { return platform::CurrentBackend().TickCount(); }

char* _getcwd(char* buffer, int size) {
    if (buffer == nullptr || size <= 0) return nullptr;
    return ::getcwd(buffer, static_cast<std::size_t>(size));
}

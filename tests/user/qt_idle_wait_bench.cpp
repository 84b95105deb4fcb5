// Benchmark, not a test: the playback loop's idle wait on the desktop backend. For S seconds
// (default 10) it waits for deadlines P ms apart (default 40) as the playback loop does: each
// look at the queue first sleeps for the time left (MsgWaitForMultipleObjects), then takes one
// message. A window is shown. Prints the processor time against the wall time, the wake-ups,
// and how late each deadline was noticed.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_session.h"
#include "platform/win16.h"

namespace {

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(usage.ru_utime) + s(usage.ru_stime);
}

HWND ShowWindowForBench() {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "IdleBench";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("IdleBench", "idle wait", WS_OVERLAPPEDWINDOW, 50, 50, 340, 240, 0, 0, 0, nullptr);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    return hwnd;
}

// One wait as the playback loop makes it; returns how late (ms) the deadline was noticed.
double WaitOnePeriod(DWORD period, long& peeks) {
    DWORD deadline = GetTickCount() + period;
    MSG msg;
    for (DWORD left; (left = deadline - GetTickCount()) != 0 && static_cast<std::int32_t>(left) > 0;) {
        ++peeks;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left, QS_ALLINPUT);
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // The tick count is CLOCK_MONOTONIC in whole ms (wrapping at 2^32): the deadline passed
    // at the start of its millisecond.
    double now = Seconds(CLOCK_MONOTONIC) * 1000.0;
    double cycle = now - std::fmod(now, 4294967296.0);
    return now - (cycle + static_cast<double>(deadline));
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    DWORD period = argc > 2 ? static_cast<DWORD>(std::atoi(argv[2])) : 40;
    qtbackend::QtSession desktop(argc, argv);
    ShowWindowForBench();
    for (DWORD until = GetTickCount() + 500; GetTickCount() < until;) {
        MSG msg;
        if (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    }

    std::vector<double> late;
    long peeks = 0;
    std::uint64_t wakeUps0 = qtbackend::Current().WakeUps();
    double wall0 = Seconds(CLOCK_MONOTONIC), cpu0 = CpuSeconds();
    while (Seconds(CLOCK_MONOTONIC) - wall0 < seconds) late.push_back(WaitOnePeriod(period, peeks));
    double wall = Seconds(CLOCK_MONOTONIC) - wall0, cpu = CpuSeconds() - cpu0;
    auto wakeUps = static_cast<double>(qtbackend::Current().WakeUps() - wakeUps0);

    std::sort(late.begin(), late.end());
    auto at = [&](double q) { return late[static_cast<std::size_t>(q * static_cast<double>(late.size() - 1))]; };
    std::printf("platform: %s\n", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "default");
    std::printf("wall_s: %.3f\ncpu_s: %.3f\ncpu_percent: %.2f\n", wall, cpu, 100.0 * cpu / wall);
    std::printf("waits: %zu\npeeks_per_s: %.0f\nwakeups_per_s: %.1f\n", late.size(), static_cast<double>(peeks) / wall,
                wakeUps / wall);
    std::printf("late_ms_median: %.3f\nlate_ms_p99: %.3f\nlate_ms_max: %.3f\n", at(0.5), at(0.99), late.back());
    return 0;
}

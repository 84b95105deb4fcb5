// zoetrix-tool play: the real playback loop with the real clock on a window in memory, stopped
// after a while by the Stop command; how evenly frames came and what it cost.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "flic/diagnostics.h"
#include "platform/headless/headless_backend.h"
#include "shell/shell.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

constexpr const char* kUsage = "usage: zoetrix-tool play FILE [--width W] [--seconds S] [--rate R]";
using Clock = std::chrono::steady_clock;

struct PlayOptions {
    std::string file;
    long width = -1;
    long seconds = 10;
    std::string rate = "1";
};

// The playback rates, as the Speed menu offers them: 2^shift times the file's speed.
bool ParseRate(const std::string& text, int& shift) {
    static const std::pair<const char*, int> kRates[] = {
        {"0.125", -3}, {"1/8", -3}, {"0.25", -2}, {"1/4", -2}, {"0.5", -1}, {"1/2", -1},
        {"1", 0},      {"2", 1},    {"4", 2},     {"8", 3},
    };
    for (const auto& [name, value] : kRates) {
        if (text == name) {
            shift = value;
            return true;
        }
    }
    return false;
}

// When each frame came, and whether a wait came before it: the frame that follows the last
// frame of a pass at once (the ring frame, or the read past it) has none.
struct FrameLog {
    int ringFrame = 0;
    bool firstPass = true;
    bool sawRing = false;
    std::vector<double> waitedAtMs;
    std::vector<double> periodMs;  // what each of those waits should have lasted
    int rateShift = 0;
    double shownPeriodMs = 0;  // of the frame on screen: its own delay, or the header's
    Clock::time_point start = Clock::now();
    std::vector<std::pair<int, DWORD>> shownAt;  // each frame read and the tick it was shown at

    static void Note(void* self, std::int16_t frame) { static_cast<FrameLog*>(self)->Add(frame); }
    void Add(int frame) {
        shownAt.emplace_back(frame, GetTickCount());
        if (frame == 1 && sawRing) firstPass = false;  // the first return to frame 1
        bool immediate = frame == ringFrame + 1 || (firstPass && frame == ringFrame && frame > 0);
        if (frame == ringFrame) sawRing = true;
        if (!immediate) {
            waitedAtMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            periodMs.push_back(shownPeriodMs);
        }
        shownPeriodMs = FramePeriod(FrameSpeed(g_player), rateShift);
    }
};

// The largest gap, in ms, between a frame's showing and the start of its sound in the headless
// device's recording (the occurrence of the frame's first sample nearest to its showing). Frames
// whose sample was never heard (a rate other than 1x) and those shown once the sound had ended
// (the stop) do not count.
double LatestAudio(const FrameLog& log, const AudioTrack& track, const headless::SoundRecording& sound) {
    double worst = 0;
    if (!track.Present() || sound.bytesPerSecond == 0 || sound.pieces.empty()) return worst;
    const headless::PlayedPiece& last = sound.pieces.back();
    double end = last.startMs + last.bytes * 1000.0 / sound.bytesPerSecond;
    for (auto [frame, tick] : log.shownAt) {
        // The read past the ring frame shows nothing.
        if (frame > log.ringFrame || tick >= end) continue;
        DWORD sample = track.StartOf(static_cast<std::int16_t>(frame)) % track.samples;
        double best = -1;
        for (const headless::PlayedPiece& p : sound.pieces) {
            DWORD first = p.tag + p.offset;
            if (sample < first || sample >= first + p.bytes) continue;
            double at = p.startMs + (sample - first) * 1000.0 / sound.bytesPerSecond;
            double gap = std::fabs(at - tick);
            if (best < 0 || gap < best) best = gap;
        }
        worst = std::max(worst, best);
    }
    return worst;
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())) - 1);
    return values[std::min(index, values.size() - 1)];
}

LRESULT CALLBACK PlayWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == IDM_STOP) {
        g_stopRequest = 1;
        g_paused = 0;
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int width, int height) {
    WNDCLASS wc{};
    wc.lpfnWndProc = PlayWndProc;
    wc.lpszClassName = "ZoetrixToolPlay";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("ZoetrixToolPlay", "play", WS_POPUP, 0, 0, width, height, 0, 0, 0, nullptr);
    if (hwnd != 0) ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

}  // namespace

int RunPlay(const Args& args) {
    PlayOptions options;
    std::string error;
    if (!ParseOptions(args,
                      {Number("--width", &options.width, 1, 0x7FFF), Number("--seconds", &options.seconds, 1, 86400),
                       Text("--rate", &options.rate)},
                      options.file, error))
        return Fail(error + "; " + kUsage);
    int rateShift = 0;
    if (!ParseRate(options.rate, rateShift)) return Fail("--rate wants 1/8, 1/4, 1/2, 1, 2, 4 or 8; " + std::string(kUsage));
    FlicPlayer probe;
    if (std::string why; !OpenFlic(probe, "play", options.file, why)) return Fail(why);
    int width = options.width > 0 ? static_cast<int>(options.width) : probe.flicWidth;
    int height = probe.flicWidth > 0 ? std::clamp(width * probe.flicHeight / probe.flicWidth, 1, 4096) : 1;
    FrameLog log;
    log.ringFrame = probe.header.frames;
    DWORD period = FramePeriod(probe.header.speed, rateShift);
    AudioTrack track = probe.audio;
    log.rateShift = rateShift;
    probe.Close();

    headless::DefaultBackend().UseRealClock(true);
    HWND hwnd = MakeWindow(width, height);
    if (hwnd == 0) return Fail("cannot make a window " + std::to_string(width) + " pixels wide");
    headless::DefaultBackend().After(static_cast<DWORD>(options.seconds * 1000),
                                     [hwnd] { PostMessage(hwnd, WM_COMMAND, IDM_STOP, 0); });
    SetFrameTap(&FrameLog::Note, &log);
    double cpu0 = ProcessorSeconds();
    std::uint64_t wakeUps0 = headless::DefaultBackend().WakeUps();
    log.start = Clock::now();
    g_stopRequest = g_paused = 0;
    g_rateShift = static_cast<std::int16_t>(rateShift);
    g_playing = 1;
    PlayFlic(hwnd, options.file.c_str());
    g_playing = 0;
    g_rateShift = 0;
    double wall = std::chrono::duration<double>(Clock::now() - log.start).count();
    double cpu = ProcessorSeconds() - cpu0;
    auto wakeUps = static_cast<double>(headless::DefaultBackend().WakeUps() - wakeUps0);
    SetFrameTap(nullptr, nullptr);
    DestroyWindow(hwnd);
    if (g_hFrameDib == 0) return Fail(CannotShow(g_player, "play", options.file, width));

    std::vector<double> deviations;
    for (std::size_t i = 1; i < log.waitedAtMs.size(); ++i)
        deviations.push_back(std::fabs(log.waitedAtMs[i] - log.waitedAtMs[i - 1] - log.periodMs[i]));
    std::printf("frames: %zu\nperiod_ms: %u\nmedian_dev_ms: %.3f\np99_dev_ms: %.3f\ncpu_s: %.3f\nwall_s: %.3f\n",
                log.waitedAtMs.size(), period, Percentile(deviations, 0.5), Percentile(deviations, 0.99), cpu, wall);
    std::printf("wakeups_per_s: %.1f\n", wall > 0 ? wakeUps / wall : 0.0);
    std::printf("audio_frames_late_max: %.1f\n", LatestAudio(log, track, headless::DefaultBackend().sound));
    return 0;
}

#include "platform/qt/pulse_sound.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace qtbackend {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kConnectMs = 3000;
constexpr int kOperationMs = 500;
// The player keeps more than the target queued, so the server has no cause to ask for data; a
// large request size keeps it from asking every few ms when it does.
constexpr pa_usec_t kTargetLatencyUs = 250'000;
constexpr pa_usec_t kRequestUs = 100'000;
constexpr pa_usec_t kPrebufferUs = 20'000;
// What the server sent is read at most this often when the position is asked for.
constexpr auto kPumpEvery = std::chrono::milliseconds(5);
// And the position is asked for again at least this often, so the clock cannot wander off.
constexpr auto kUpdateEvery = std::chrono::milliseconds(500);

void SayOnce(const std::string& why) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "sound: none (%s); the animation plays silently\n", why.c_str());
}

// The stream's main loop runs on the caller's thread, in each call: the player asks for the
// position many times a second anyway, and a loop thread of its own would wake for every
// message of the server, several times for each block written.
class PulseSound : public platform::SoundDevice {
public:
    explicit PulseSound(const platform::SoundFormat& format) : format_(format) {}
    ~PulseSound() override {
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_ != nullptr) {
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        if (loop_ != nullptr) pa_mainloop_free(loop_);
    }

    // Empty when the stream is ready, else why not.
    std::string Open() {
        loop_ = pa_mainloop_new();
        if (loop_ == nullptr) return "no PulseAudio main loop";
        context_ = pa_context_new(pa_mainloop_get_api(loop_), "Zoetrix");
        if (context_ == nullptr) return "no PulseAudio context";
        // Never start a server of our own: no server means silence.
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));
        if (!WaitFor([this] { return Ready(pa_context_get_state(context_)); }, kConnectMs) ||
            pa_context_get_state(context_) != PA_CONTEXT_READY)
            return std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));

        pa_sample_spec spec{format_.bits == 16 ? PA_SAMPLE_S16LE : PA_SAMPLE_U8, format_.rate,
                            static_cast<std::uint8_t>(format_.channels)};
        if (!pa_sample_spec_valid(&spec)) return "PulseAudio: the sound's format is not supported";
        stream_ = pa_stream_new(context_, "FLIC sound", &spec, nullptr);
        if (stream_ == nullptr) return std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));
        // A prebuffer, so that running dry stops the clock instead of losing what comes late.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &spec));
        attr.prebuf = static_cast<std::uint32_t>(pa_usec_to_bytes(kPrebufferUs, &spec));
        attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUs, &spec));
        attr.fragsize = static_cast<std::uint32_t>(-1);
        // No automatic timing updates: after every write they come at 10, 20, 40 ... ms, four
        // round trips a block. One a write, its reply waited for, and the position carried on
        // from it by the clock (HeardBytes). Not libpulse's interpolation: it starts its clock
        // when the server's "started" message is read, which here can be a wait later.
        auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED);
        if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0 ||
            !WaitFor([this] { return Ready(pa_stream_get_state(stream_)); }, kConnectMs) ||
            pa_stream_get_state(stream_) != PA_STREAM_READY)
            return std::string("PulseAudio: ") + pa_strerror(pa_context_errno(context_));
        Run(pa_stream_cork(stream_, 0, nullptr, nullptr));
        Pump();
        return {};
    }

    void Write(const BYTE* data, std::size_t size, DWORD) override {
        if (!Alive()) return;
        pa_stream_write(stream_, data, size, nullptr, 0, PA_SEEK_RELATIVE);
        Update();
    }
    std::uint64_t Played() override {
        if (Clock::now() - pumped_ >= kPumpEvery) Pump();
        // Until the server says it plays (after a start, a reset or a run), ask it again.
        const pa_timing_info* info = stream_ != nullptr ? pa_stream_get_timing_info(stream_) : nullptr;
        if (Alive() && (info == nullptr || info->playing == 0 || Clock::now() - updated_ > kUpdateEvery) &&
            Clock::now() - updated_ >= kPumpEvery)
            Update();
        std::uint64_t bytes = HeardBytes();
        return bytes > base_ ? bytes - base_ : 0;
    }
    void Pause() override {
        if (!Alive()) return;
        Wait(pa_stream_cork(stream_, 1, nullptr, nullptr));
        Update();
    }
    void Restart() override {
        if (!Alive()) return;
        Wait(pa_stream_cork(stream_, 0, nullptr, nullptr));
        Update();
    }
    void Reset() override {
        if (!Alive()) return;
        Wait(pa_stream_flush(stream_, nullptr, nullptr));
        Update();
        last_ = 0;
        base_ = HeardBytes();
    }
    void SetVolume(double left, double right) override {
        if (!Alive()) return;
        pa_cvolume volume;
        pa_cvolume_init(&volume);
        volume.channels = static_cast<std::uint8_t>(format_.channels);
        volume.values[0] = pa_sw_volume_from_linear(format_.channels == 2 ? left : (left + right) / 2);
        if (format_.channels == 2) volume.values[1] = pa_sw_volume_from_linear(right);
        Run(pa_context_set_sink_input_volume(context_, pa_stream_get_index(stream_), &volume, nullptr, nullptr));
        Pump();
    }

private:
    static bool Ready(pa_context_state_t s) {
        return s == PA_CONTEXT_READY || s == PA_CONTEXT_FAILED || s == PA_CONTEXT_TERMINATED;
    }
    static bool Ready(pa_stream_state_t s) {
        return s == PA_STREAM_READY || s == PA_STREAM_FAILED || s == PA_STREAM_TERMINATED;
    }
    // As of the last look at the server's messages (Played looks often enough).
    bool Alive() const { return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY; }

    // Sends what is queued and handles what has come, without waiting.
    void Pump() {
        pumped_ = Clock::now();
        // Bounded: each turn handles what was there when it looked.
        for (int turn = 0; turn < 16 && pa_mainloop_iterate(loop_, 0, nullptr) > 0; ++turn) {
        }
    }
    // Runs the loop until `done` or the time limit (false).
    template <class Done>
    bool WaitFor(Done done, int limitMs) {
        auto until = Clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now()).count();
            if (left <= 0) return false;
            if (pa_mainloop_prepare(loop_, static_cast<int>(std::min<long long>(left, 10'000))) < 0 ||
                pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0)
                return false;
        }
        pumped_ = Clock::now();
        return true;
    }
    void Wait(pa_operation* op) {
        if (op == nullptr) return;
        WaitFor([op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; }, kOperationMs);
        pa_operation_unref(op);
    }
    static void Run(pa_operation* op) {
        if (op != nullptr) pa_operation_unref(op);
    }
    // The timing info's position, moved on by the time since the server took it while it
    // plays; never backwards (a new report can be a little behind the clock's estimate).
    std::uint64_t HeardBytes() {
        pa_usec_t usec = 0;
        const pa_timing_info* info = stream_ != nullptr ? pa_stream_get_timing_info(stream_) : nullptr;
        if (info == nullptr || pa_stream_get_time(stream_, &usec) < 0) return last_;
        if (info->playing != 0) {
            timeval now{};
            pa_gettimeofday(&now);
            if (pa_timeval_cmp(&now, &info->timestamp) > 0) usec += pa_timeval_diff(&now, &info->timestamp);
        }
        last_ = std::max(last_, std::uint64_t{pa_usec_to_bytes(usec, pa_stream_get_sample_spec(stream_))});
        return last_;
    }
    void Update() {
        Wait(pa_stream_update_timing_info(stream_, nullptr, nullptr));
        updated_ = Clock::now();
    }

    platform::SoundFormat format_;
    pa_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    Clock::time_point pumped_{};
    Clock::time_point updated_{};
    std::uint64_t base_ = 0;  // the heard bytes at the last reset
    std::uint64_t last_ = 0;
};

}  // namespace

std::unique_ptr<platform::SoundDevice> OpenPulseSound(const platform::SoundFormat& format) {
    auto sound = std::make_unique<PulseSound>(format);
    if (std::string why = sound->Open(); !why.empty()) {
        SayOnce(why);
        return nullptr;
    }
    return sound;
}

}  // namespace qtbackend

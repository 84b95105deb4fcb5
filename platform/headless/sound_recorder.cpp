/*
 * Plays written sound blocks against the backend's clock and logs what was heard and when. No
 * thread or timer runs: each public call on the device first catches up through Advance, which
 * moves bytes from the queue into the shared SoundRecording for the time that has passed. Start
 * sets the anchor from which that time is measured, so every stretch of unbroken play is timed
 * from its own beginning.
 */
#include "platform/headless/sound_recorder.h"

#include <algorithm>
#include <deque>

#include "platform/headless/headless_backend.h"

namespace headless {
namespace {

class RecordingDevice : public platform::SoundDevice {
public:
    RecordingDevice(HeadlessBackend& backend, SoundRecording& recording, DWORD bytesPerSecond)
        : backend_(backend), rec_(recording), rate_(bytesPerSecond) {
        rec_.bytesPerSecond = rate_;
        ++rec_.opened;
        ++rec_.open;
    }
    // Catching up first records what was due until the close; blocks still queued after that are
    // dropped unplayed.
    ~RecordingDevice() override {
        Advance();
        Note("close");
        --rec_.open;
    }

    // While paused, a block only joins the queue, and Restart sets it going.
    void Write(const BYTE* data, std::size_t size, DWORD tag) override {
        Advance();
        if (size == 0) return;
        queue_.push_back({std::vector<BYTE>(data, data + size), tag, 0});
        if (!running_ && !paused_) Start();
    }
    std::uint64_t Played() override {
        Advance();
        return played_;
    }
    void Pause() override {
        Advance();
        paused_ = true;
        running_ = false;
        Note("pause");
    }
    void Restart() override {
        Advance();
        paused_ = false;
        if (!queue_.empty() && !running_) Start();
        Note("restart");
    }
    // The position returns to zero, but the recording keeps its bytes and a pause stays in force.
    void Reset() override {
        Advance();
        queue_.clear();
        played_ = 0;
        running_ = false;
        Note("reset");
    }
    void SetVolume(double left, double) override {
        // Bytes already due must be logged at the old volume before it changes.
        Advance();
        volume_ = left;
    }

private:
    struct Block {
        std::vector<BYTE> data;
        DWORD tag;
        std::size_t used;
    };

    void Start() {
        anchor_ = backend_.TickCount();
        sinceAnchor_ = 0;
        running_ = true;
    }
    void Note(const char* what) { rec_.events.push_back({static_cast<double>(backend_.TickCount()), what}); }

    // Plays what the time since the anchor covers. Running dry is a gap: the next write starts
    // a new stretch.
    void Advance() {
        if (!running_) return;
        DWORD elapsed = backend_.TickCount() - anchor_;
        // Widened to 64 bits, since at 44100 bytes a second a 32-bit product would overflow after
        // about 97 seconds. At that rate 100 ms make 4410 bytes due.
        std::uint64_t due = std::uint64_t{elapsed} * rate_ / 1000;
        while (sinceAnchor_ < due && !queue_.empty()) {
            Block& block = queue_.front();
            // Each pass ends either the front block or the due bytes, so a block played over
            // several calls leaves several pieces.
            std::size_t n = std::min<std::uint64_t>(block.data.size() - block.used, due - sinceAnchor_);
            double start = anchor_ + static_cast<double>(sinceAnchor_) * 1000.0 / rate_;
            rec_.pieces.push_back({start, block.tag, static_cast<DWORD>(block.used), static_cast<DWORD>(n), volume_});
            rec_.played.insert(rec_.played.end(), block.data.begin() + static_cast<long>(block.used),
                               block.data.begin() + static_cast<long>(block.used + n));
            block.used += n;
            sinceAnchor_ += n;
            played_ += n;
            if (block.used == block.data.size()) queue_.pop_front();
        }
        if (queue_.empty()) running_ = false;
    }

    HeadlessBackend& backend_;
    SoundRecording& rec_;
    DWORD rate_;
    std::deque<Block> queue_;
    bool paused_ = false;
    bool running_ = false;
    DWORD anchor_ = 0;
    std::uint64_t sinceAnchor_ = 0;
    std::uint64_t played_ = 0;
    double volume_ = 1.0;
};

}  // namespace

double SoundRecording::TimeOfPlayed(std::size_t index) const {
    // With pieces of 100 and 50 bytes at 1000 bytes a second, index 120 is byte 20 of the second
    // piece, 20 ms after its start.
    std::size_t first = 0;
    for (const PlayedPiece& p : pieces) {
        if (index < first + p.bytes) return p.startMs + static_cast<double>(index - first) * 1000.0 / bytesPerSecond;
        first += p.bytes;
    }
    return -1;
}

std::unique_ptr<platform::SoundDevice> OpenRecordingDevice(HeadlessBackend& backend, SoundRecording& recording,
                                                           const platform::SoundFormat& format) {
    return std::make_unique<RecordingDevice>(backend, recording, format.rate * format.BytesPerSample());
}

}  // namespace headless

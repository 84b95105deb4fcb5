// waveOut over the backend's sound device. The done flags follow the device's position: each
// call brings them up to date, since there are no callbacks.
#include <deque>
#include <map>
#include <memory>

#include "platform/backend.h"
#include "platform/handles.h"
#include "platform/mmsystem/sound_device.h"

namespace {

struct Queued {
    WAVEHDR* hdr;
    std::uint64_t end;  // the device position at which its last byte has played
};

// `written`, the ends in `queue` and the device's Played() count bytes from the same zero, so
// whatever restarts one of them must restart all three.
struct WaveOut {
    std::unique_ptr<platform::SoundDevice> device;
    std::deque<Queued> queue;
    std::uint64_t written = 0;  // bytes since the open or the last reset
    DWORD bytesPerSample = 1;
    DWORD bytesPerSecond = 1;
};

// Never deleted, so it outlives static destruction. A map keeps its elements in place, so a
// pointer from Find holds until that handle is erased.
std::map<HWAVEOUT, WaveOut>& Table() {
    static auto* table = new std::map<HWAVEOUT, WaveOut>;
    return *table;
}

WaveOut* Find(HWAVEOUT hwo) {
    if (platform::KindOf(hwo) != platform::HandleKind::WaveOut) return nullptr;
    auto it = Table().find(hwo);
    return it == Table().end() ? nullptr : &it->second;
}

void MarkDone(WAVEHDR* hdr) { hdr->dwFlags = (hdr->dwFlags | WHDR_DONE) & ~WHDR_INQUEUE; }

// Ends never decrease along the queue, so the loop can stop at the first block still playing. It
// writes to the callers' headers, which must therefore stay alive while queued.
std::uint64_t Update(WaveOut& out) {
    std::uint64_t played = out.device->Played();
    while (!out.queue.empty() && out.queue.front().end <= played) {
        MarkDone(out.queue.front().hdr);
        out.queue.pop_front();
    }
    return played;
}

// Compares addresses, not contents. From here on the plain name Queued means this function and
// hides the struct.
bool Queued(const WaveOut& out, const WAVEHDR* hdr) {
    for (const auto& q : out.queue)
        if (q.hdr == hdr) return true;
    return false;
}

}  // namespace

MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMAT* format, DWORD, DWORD, DWORD fdwOpen) {
    if (phwo == nullptr || format == nullptr) return MMSYSERR_INVALPARAM;
    *phwo = 0;
    if (uDeviceID != WAVE_MAPPER && uDeviceID != 0) return MMSYSERR_BADDEVICEID;
    if (fdwOpen != CALLBACK_NULL) return MMSYSERR_INVALFLAG;
    // The bit depth lies just past the WAVEFORMAT and is read before the tag is checked, so
    // `format` must always point to a whole PCMWAVEFORMAT.
    const auto* pcm = reinterpret_cast<const PCMWAVEFORMAT*>(format);
    platform::SoundFormat sound{format->nSamplesPerSec, format->nChannels, pcm->wBitsPerSample};
    // The block size must agree with the other fields: 16-bit stereo gives 2 * (16 / 8) = 4.
    // nAvgBytesPerSec is not looked at; the rate is worked out below.
    if (format->wFormatTag != WAVE_FORMAT_PCM || sound.rate == 0 || (sound.channels != 1 && sound.channels != 2) ||
        (sound.bits != 8 && sound.bits != 16) || format->nBlockAlign != sound.BytesPerSample())
        return WAVERR_BADFORMAT;
    std::unique_ptr<platform::SoundDevice> device = platform::CurrentBackend().OpenSound(sound);
    if (device == nullptr) return MMSYSERR_NODRIVER;
    // Taken after the device has opened; if no handle is left, the unique_ptr gives the device up
    // on return.
    HWAVEOUT hwo = platform::NewHandle(platform::HandleKind::WaveOut);
    if (hwo == 0) return MMSYSERR_NOMEM;
    WaveOut& out = Table()[hwo];
    out.device = std::move(device);
    out.bytesPerSample = sound.BytesPerSample();
    out.bytesPerSecond = sound.rate * sound.BytesPerSample();
    *phwo = hwo;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    // Blocks that finished since the last call must leave the queue first, or they would hold up
    // the close.
    Update(*out);
    if (!out->queue.empty()) return WAVERR_STILLPLAYING;
    Table().erase(hwo);
    platform::ReleaseHandle(hwo);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* hdr, UINT size) {
    if (Find(hwo) == nullptr) return MMSYSERR_INVALHANDLE;
    if (hdr == nullptr || size < sizeof(WAVEHDR) || hdr->lpData == nullptr) return MMSYSERR_INVALPARAM;
    hdr->dwFlags = (hdr->dwFlags | WHDR_PREPARED) & ~(WHDR_DONE | WHDR_INQUEUE);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* hdr, UINT size) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    if (hdr == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    Update(*out);
    // A queued header is refused because a later Update would still write its flags.
    if (Queued(*out, hdr)) return WAVERR_STILLPLAYING;
    hdr->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* hdr, UINT size) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    if (hdr == nullptr || size < sizeof(WAVEHDR) || hdr->lpData == nullptr) return MMSYSERR_INVALPARAM;
    if ((hdr->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    Update(*out);
    if (Queued(*out, hdr)) return WAVERR_STILLPLAYING;
    // Whole samples only: a torn sample would shift every channel after it.
    DWORD bytes = hdr->dwBufferLength - hdr->dwBufferLength % out->bytesPerSample;
    // Set before the Update below, which may already mark this block done, for instance when it
    // holds less than one whole sample and all before it has played.
    hdr->dwFlags = (hdr->dwFlags | WHDR_INQUEUE) & ~WHDR_DONE;
    out->device->Write(reinterpret_cast<const BYTE*>(hdr->lpData), bytes, hdr->dwUser);
    out->written += bytes;
    // Two 1000-byte blocks after an open end at 1000 and 2000; with 1500 bytes played the first is
    // done and the second is not.
    out->queue.push_back({hdr, out->written});
    Update(*out);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT hwo) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    out->device->Pause();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT hwo) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    out->device->Restart();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT hwo) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    out->device->Reset();
    for (const auto& q : out->queue) MarkDone(q.hdr);
    out->queue.clear();
    // Without this, a 1000-byte block written after 5000 earlier bytes would end at 6000 while the
    // device counts from 0, and would be marked done far too late.
    out->written = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* time, UINT size) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    if (time == nullptr || size < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
    std::uint64_t played = Update(*out);
    if (time->wType == TIME_SAMPLES) {
        time->u.sample = static_cast<DWORD>(played / out->bytesPerSample);
    } else if (time->wType == TIME_MS) {
        // Multiplied in 64 bits before dividing, to keep the fraction of a second: 44100 bytes at
        // 88200 a second give 500 ms.
        time->u.ms = static_cast<DWORD>(played * 1000 / out->bytesPerSecond);
    } else {
        // Any other type is answered in bytes, and wType tells the caller so.
        time->wType = TIME_BYTES;
        time->u.cb = static_cast<DWORD>(played);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD volume) {
    WaveOut* out = Find(hwo);
    if (out == nullptr) return MMSYSERR_INVALHANDLE;
    // Dividing by 65535 makes 0xFFFF exactly 1.0; a volume of 0x0000FFFF is full left and silent
    // right.
    out->device->SetVolume((volume & 0xFFFF) / 65535.0, (volume >> 16) / 65535.0);
    return MMSYSERR_NOERROR;
}

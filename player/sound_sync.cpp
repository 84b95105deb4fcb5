// The sound of a file that carries its own, and the clock it makes for the frames. Positions
// are counted in samples of the track "unwrapped": pass p's sample s is p x samples + s, so the
// loop goes on without a seam. The device's position (samples heard since its last reset) plus
// streamBase is the unwrapped sample heard now; without a device, the clock counts samples from
// the ticks instead, so the frames keep the same pace in silence.
#include <algorithm>

#include "player/flic_player.h"

std::int16_t g_muted = 0;
std::int16_t g_volume = 100;

namespace {

// Three blocks: 600 ms of sound queued ahead, and at least 400 ms when the loop next looks. Big
// blocks, as each write wakes the sound server's thread and ours.
constexpr int kBlocks = 3;
constexpr DWORD kBlockMs = 200;
constexpr DWORD kStallMs = 1500;  // a device whose position stands still this long is given up

struct SoundSync {
    FlicPlayer* player = nullptr;
    bool active = false;  // the file has sound, from SoundBegin to SoundEnd
    DWORD rate = 0;
    DWORD total = 0;  // samples of one pass
    HWAVEOUT hwo = 0;
    HGLOBAL hBuffers = 0;
    BYTE* buffers = nullptr;
    DWORD blockBytes = 0;
    WAVEHDR hdrs[kBlocks]{};
    std::int64_t passBase = 0;  // unwrapped sample 0 of the pass being shown
    std::int64_t streamBase = 0;  // unwrapped sample at device (or silent clock) position 0
    std::int64_t fed = 0;  // unwrapped sample written next
    bool running = false;  // sounding (or counting, in silence) from streamBase on
    bool paused = false;
    int volume = -1;  // the volume set on the device, percent
    // The silent clock: samples counted while running and not paused.
    std::uint64_t silentCounted = 0;
    DWORD silentSince = 0;
    // Whether the device still plays.
    std::uint64_t lastPlayed = 0;
    DWORD lastMoved = 0;
};

SoundSync s;

std::uint64_t DevicePlayed() {
    MMTIME time{};
    time.wType = TIME_SAMPLES;
    if (waveOutGetPosition(s.hwo, &time, sizeof time) != MMSYSERR_NOERROR) return 0;
    return time.u.sample;
}

std::uint64_t SilentCounted() {
    if (!s.running || s.paused) return s.silentCounted;
    return s.silentCounted + std::uint64_t{GetTickCount() - s.silentSince} * s.rate / 1000;
}

std::int64_t Heard() {
    std::uint64_t played = s.hwo != 0 ? DevicePlayed() : SilentCounted();
    return s.streamBase + static_cast<std::int64_t>(played);
}

void Silence() {
    if (s.hwo != 0) waveOutReset(s.hwo);
    s.running = false;
}

void Feed() {
    if (s.hwo == 0 || !s.running) return;
    DevicePlayed();  // brings the done flags up to date
    for (WAVEHDR& hdr : s.hdrs) {
        if ((hdr.dwFlags & WHDR_INQUEUE) != 0) continue;
        auto at = static_cast<DWORD>(s.fed % s.total);
        DWORD n = std::min(s.blockBytes, s.total - at);
        DWORD got = ReadAudioSamples(*s.player, at, reinterpret_cast<BYTE*>(hdr.lpData), n);
        if (got == 0) return;
        hdr.dwBufferLength = got;
        hdr.dwUser = at;
        if (waveOutWrite(s.hwo, &hdr, sizeof hdr) != MMSYSERR_NOERROR) return;
        s.fed += got;
    }
}

// Sound from the sample of `frame` of the pass shown on: after the start, a step or a seek, and
// back at 1x.
void StartAt(std::int16_t frame) {
    if (s.hwo != 0) waveOutReset(s.hwo);
    s.streamBase = s.passBase + s.player->audio.StartOf(frame);
    s.fed = s.streamBase;
    s.silentCounted = 0;
    s.silentSince = GetTickCount();
    s.lastPlayed = 0;
    s.lastMoved = GetTickCount();
    s.running = true;
    Feed();
}

void FollowPause() {
    if ((g_paused != 0) == s.paused) return;
    if (g_paused) {
        s.silentCounted = SilentCounted();
        s.paused = true;
        if (s.hwo != 0) waveOutPause(s.hwo);
    } else {
        s.paused = false;
        s.silentSince = GetTickCount();
        s.lastMoved = GetTickCount();
        if (s.hwo != 0) waveOutRestart(s.hwo);
    }
}

void FollowVolume() {
    int volume = g_muted ? 0 : std::clamp<int>(g_volume, 0, 100);
    if (s.hwo == 0 || volume == s.volume) return;
    s.volume = volume;
    auto level = static_cast<DWORD>(volume * 0xFFFF / 100);
    waveOutSetVolume(s.hwo, level | (level << 16));
}

void CloseDevice() {
    if (s.hwo != 0) {
        waveOutReset(s.hwo);
        for (WAVEHDR& hdr : s.hdrs)
            if (hdr.lpData != nullptr) waveOutUnprepareHeader(s.hwo, &hdr, sizeof hdr);
        waveOutClose(s.hwo);
        s.hwo = 0;
    }
    if (s.hBuffers != 0) {
        GlobalUnlock(s.hBuffers);
        GlobalFree(s.hBuffers);
        s.hBuffers = 0;
    }
}

// The device closed, the clock going on in silence from the sample heard now.
void CountInSilence() {
    if (s.hwo != 0) {
        s.streamBase += static_cast<std::int64_t>(DevicePlayed());
        CloseDevice();
    }
    s.silentCounted = 0;
    s.silentSince = GetTickCount();
}

// A device that stopped playing (its server went away) would hold the frames for ever: the
// clock goes on in silence from where it stood.
void WatchDevice() {
    if (s.hwo == 0 || !s.running || s.paused) return;
    std::uint64_t played = DevicePlayed();
    DWORD now = GetTickCount();
    if (played != s.lastPlayed) {
        s.lastPlayed = played;
        s.lastMoved = now;
        return;
    }
    if (now - s.lastMoved < kStallMs) return;
    CountInSilence();
}

bool OpenDevice() {
    PCMWAVEFORMAT format{{WAVE_FORMAT_PCM, 1, s.rate, s.rate, 1}, 8};
    if (waveOutOpen(&s.hwo, WAVE_MAPPER, &format.wf, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        s.hwo = 0;
        return false;
    }
    s.blockBytes = std::max<DWORD>(64, s.rate * kBlockMs / 1000);
    s.hBuffers = GlobalAlloc(GMEM_MOVEABLE, s.blockBytes * kBlocks);
    s.buffers = s.hBuffers != 0 ? static_cast<BYTE*>(GlobalLock(s.hBuffers)) : nullptr;
    if (s.buffers == nullptr) {
        CloseDevice();
        return false;
    }
    for (int i = 0; i < kBlocks; ++i) {
        s.hdrs[i] = WAVEHDR{};
        s.hdrs[i].lpData = reinterpret_cast<LPSTR>(s.buffers + i * s.blockBytes);
        s.hdrs[i].dwBufferLength = s.blockBytes;
        waveOutPrepareHeader(s.hwo, &s.hdrs[i], sizeof s.hdrs[i]);
    }
    return true;
}

}  // namespace

void SoundBegin(FlicPlayer& player) {
    SoundEnd();
    s = SoundSync{};
    if (!player.audio.Present()) return;
    s.player = &player;
    s.active = true;
    s.rate = player.audio.rate;
    s.total = player.audio.samples;
    OpenDevice();  // without one, the clock counts in silence
    SoundFollow();
}

void SoundEnd() {
    if (!s.active) return;
    CloseDevice();
    s = SoundSync{};
}

bool SoundPaced() { return s.active && g_rateShift == 0; }

void SoundFollow() {
    if (!s.active) return;
    // Stop silences at once; the wait under way still ends when it would have.
    if (g_stopRequest) {
        if (s.hwo != 0) CountInSilence();
        return;
    }
    FollowPause();
    if (!SoundPaced() && s.running) Silence();
    if (SoundPaced() && !s.running) StartAt(std::min(s.player->curFrame, s.player->header.frames));
    FollowVolume();
    Feed();
    WatchDevice();
}

DWORD SoundTimeTo(std::int16_t frame, bool nextPass) {
    if (!s.active || !s.running) return 0;
    std::int64_t due = s.passBase + (nextPass ? s.total : 0) + s.player->audio.StartOf(frame);
    std::int64_t left = due - Heard();
    if (left <= 0) return 0;
    // To the nearest ms: the position counts whole samples, so rounding up would add a ms.
    std::int64_t ms = (left * 1000 + s.rate / 2) / s.rate;
    // Looked at again well before the queued sound runs out.
    return static_cast<DWORD>(std::min<std::int64_t>(ms, kBlockMs));
}

void SoundNextPass() {
    if (s.active) s.passBase += s.total;
}

void SoundShown(std::int16_t frame) {
    if (!s.active || !SoundPaced() || g_stopRequest) return;
    StartAt(frame);
}

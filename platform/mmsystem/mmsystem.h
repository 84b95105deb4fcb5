// Waveform sound output in the shape of the Windows multimedia calls: a device opened for one
// PCM format, blocks of samples written to it in order, and the position of the sample playing
// now. No callbacks: a caller polls WHDR_DONE, which every waveOut call brings up to date. What
// plays the samples is the backend's (platform/mmsystem/sound_device.h); without one, waveOutOpen
// fails and nothing else is needed.
#pragma once

#include "platform/win16.h"

using HWAVEOUT = HANDLE;
using MMRESULT = UINT;

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

inline constexpr UINT WAVE_MAPPER = 0xFFFF;  // whichever device suits the format
inline constexpr DWORD CALLBACK_NULL = 0;  // the only notification kind: none
inline constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMAT {
    WORD wFormatTag;  // WAVE_FORMAT_PCM
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;  // bytes of one sample of all channels
};
struct PCMWAVEFORMAT {
    WAVEFORMAT wf;
    WORD wBitsPerSample;  // 8 (unsigned) or 16 (signed)
};

inline constexpr DWORD WHDR_DONE = 0x1;
inline constexpr DWORD WHDR_PREPARED = 0x2;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD dwUser;  // the caller's; the headless recorder keeps it with what it played
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD reserved;
};

inline constexpr UINT TIME_MS = 0x1;
inline constexpr UINT TIME_SAMPLES = 0x2;
inline constexpr UINT TIME_BYTES = 0x4;

struct MMTIME {
    UINT wType;  // asked for; set to what was given
    union {
        DWORD ms;
        DWORD sample;
        DWORD cb;
    } u;
};

// Opens the device for `format` (a PCMWAVEFORMAT whose bits are 8 or 16). Only CALLBACK_NULL.
MMRESULT waveOutOpen(HWAVEOUT* phwo, UINT uDeviceID, const WAVEFORMAT* format, DWORD dwCallback, DWORD dwInstance,
                     DWORD fdwOpen);
// Refused with WAVERR_STILLPLAYING while blocks are queued (waveOutReset first).
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, WAVEHDR* hdr, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, WAVEHDR* hdr, UINT size);
// Queues a prepared block after those queued before. The samples are taken at once; the block
// is WHDR_DONE once they have all been played.
MMRESULT waveOutWrite(HWAVEOUT hwo, WAVEHDR* hdr, UINT size);
MMRESULT waveOutPause(HWAVEOUT hwo);  // at once; blocks written meanwhile wait
MMRESULT waveOutRestart(HWAVEOUT hwo);
// Stops, marks every queued block done and sets the position back to 0; a pause holds.
MMRESULT waveOutReset(HWAVEOUT hwo);
// What has been played (heard) since the open or the last reset.
MMRESULT waveOutGetPosition(HWAVEOUT hwo, MMTIME* time, UINT size);
// Low word the left channel, high word the right, 0 ... 0xFFFF.
MMRESULT waveOutSetVolume(HWAVEOUT hwo, DWORD volume);

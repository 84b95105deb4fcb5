// Files that carry their own sound: top-level chunks of type 0xAAAA stand between the frames,
// each a 6-byte chunk header whose size counts only the samples, a block of five u16 (the
// second is the sample rate) and then `size` bytes of unsigned 8-bit mono samples. Such a file
// starts with one of them. The frame reader steps over them wherever they stand; AudioTrack is
// what playback and the tools know of the sound.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16.h"

class FlicPlayer;

inline constexpr WORD kAudioChunkType = 0xAAAA;
inline constexpr int kAudioBlockSize = 10;  // after the chunk header, not counted by its size
// The chunk header and the block fill what a frame header takes, so one 16-byte read tells both.
inline constexpr int kAudioHeaderSize = 16;
// Most audio chunks one track holds; a file of empty chunks must not cost unbounded memory.
inline constexpr std::size_t kMaxAudioChunks = 1u << 20;

struct AudioChunkHeader {
    DWORD samples;  // the size field: bytes of samples after the 16 header bytes
    WORD rate;  // the block's second value
};
AudioChunkHeader ParseAudioChunkHeader(const BYTE* bytes);  // 16 bytes

struct AudioTrack {
    struct Piece {
        LONG offset;  // file offset of the samples
        DWORD samples;  // as many as the file holds, never past its end
    };
    DWORD rate = 0;  // samples per second of the first chunk; 0: no sound
    DWORD samples = 0;  // in all the pieces: the length of one pass of the sound
    DWORD chunks = 0;  // audio chunks seen before the frames' end, empty ones too
    DWORD firstSamples = 0;  // of the first chunk: one frame period of sound
    std::vector<Piece> pieces;  // the chunks that hold samples, in file order
    // For frames 0 ... header.frames: the track sample at which each frame's sound starts (that
    // of the audio chunks standing right before it). A frame the file lacks starts at the end.
    std::vector<DWORD> frameStart;

    bool Present() const { return rate != 0 && samples != 0; }
    DWORD StartOf(std::int16_t frame) const {
        if (frame < 0 || static_cast<std::size_t>(frame) >= frameStart.size()) return samples;
        return frameStart[static_cast<std::size_t>(frame)];
    }
    void Clear() { *this = AudioTrack{}; }
};

// Reads the track of the file open on `player` (header read, header.oframe1 in place): the
// audio chunks between frames 0 ... header.frames. Leaves an empty track (rate 0) when the
// first chunk is not an audio chunk or its rate is 0. The file position is kept.
void ScanAudioTrack(FlicPlayer& player);
// Copies `count` track samples from sample `first` on into `out`, reading them from the file
// (the position is kept); returns how many it copied.
DWORD ReadAudioSamples(FlicPlayer& player, DWORD first, BYTE* out, DWORD count);

// The FLIC file layout: the 128-byte file header, the 16-byte frame header, the 6-byte chunk
// header and the chunk types. All FLIC numbers are little-endian.
#pragma once

#include "platform/win16.h"
#include "render/byte_reader.h"

struct FrameBuffer;

inline constexpr WORD kFliMagic = 0xAF11;  // speed in 1/70 s, frame 0 at offset 128
inline constexpr WORD kFlcMagic = 0xAF12;  // speed in ms, frame 0 at oframe1
inline constexpr WORD kFrameType = 0xF1FA;

inline constexpr int kFlicHeaderSize = 128;
inline constexpr int kFrameHeaderSize = 16;
inline constexpr int kChunkHeaderSize = 6;

// Most chunks of one frame that reach a decoder; the walk ends there. Real frames carry a
// picture chunk and perhaps a palette (two at most in the samples), but a frame may count
// 32767 chunks of 6 bytes, each of which clears or draws the whole frame buffer: seconds per
// frame. Chunks of other types cost a step each and do not count.
inline constexpr int kMaxDecodedChunksPerFrame = 16;

struct FlicHeader {
    DWORD size;
    WORD magic;
    std::int16_t frames;  // not counting the ring frame
    WORD width;
    WORD height;
    WORD depth;  // not examined: pixels are always 8-bit indices
    WORD flags;
    DWORD speed;  // after Open: the frame period in ms for both variants
    BYTE other1[60];  // offsets 20 ... 79, kept but not interpreted
    DWORD oframe1;  // after Open: the offset of frame 0 for both variants
    BYTE other2[44];  // offsets 84 ... 127
};

struct FrameHeader {
    DWORD size;  // including these 16 bytes
    WORD type;  // kFrameType
    std::int16_t chunks;
    BYTE reserved[8];
};

struct ChunkHeader {
    DWORD size;  // including these 6 bytes
    WORD type;
};

enum ChunkType : WORD {
    COLOR_256 = 4,
    DELTA_FLC = 7,
    COLOR_64 = 11,
    DELTA_FLI = 12,
    BLACK = 13,
    BYTE_RUN = 15,
    FLI_COPY = 16,
    PSTAMP = 18,
};

// Each chunk type under its name, as tools print it. (flicgen keeps its own numbers on purpose.)
struct ChunkTypeName {
    ChunkType type;
    const char* name;
};
inline constexpr ChunkTypeName kChunkTypeNames[] = {
    {COLOR_256, "COLOR_256"}, {DELTA_FLC, "DELTA_FLC"}, {COLOR_64, "COLOR_64"}, {DELTA_FLI, "DELTA_FLI"},
    {BLACK, "BLACK"},         {BYTE_RUN, "BYTE_RUN"},   {FLI_COPY, "FLI_COPY"}, {PSTAMP, "PSTAMP"},
};
// The name of `type`, or null for a type without one.
constexpr const char* ChunkName(WORD type) {
    for (const ChunkTypeName& t : kChunkTypeNames)
        if (t.type == type) return t.name;
    return nullptr;
}

// Hands `body` to the decoder of `type` when fb is attached, and to nothing when it is not.
// False for the types that have no decoder.
bool DecodeChunk(FrameBuffer& fb, WORD type, ByteView body);

// Decoding from raw little-endian bytes, whatever the host's byte order.
FlicHeader ParseFlicHeader(const BYTE (&bytes)[kFlicHeaderSize]);
FrameHeader ParseFrameHeader(const BYTE (&bytes)[kFrameHeaderSize]);
ChunkHeader ParseChunkHeader(const BYTE* bytes);  // 6 bytes

// What an FLC header says of the file's making (offsets 22 ... 41; all 0 for FLI files, whose
// header has no such fields): when it was created and last updated, the serial numbers of the programs that did
// it, and the pixel aspect (x : y) of the display it was made for.
struct FlicMaking {
    DWORD created, creator, updated, updater;
    WORD aspectX, aspectY;
};
FlicMaking MakingOf(const FlicHeader& header);

// A stamp of the header as a date and time. The fields are meant to hold an MS-DOS date (high
// word) and time (low word); files whose value is no such date hold seconds since 1970 (UTC)
// instead, as Animator Pro writes them.
struct FlicDate {
    int year, month, day, hour, minute, second;
    bool utc;  // read as seconds since 1970
};
bool DecodeFlicDate(DWORD stamp, FlicDate& out);  // false for 0: no date
// ISO 8601 ("2002-03-04T05:06:08", "Z" added for UTC), or "none".
void FlicDateText(DWORD stamp, char (&out)[32]);

// One pass in milliseconds: frames 0 ... N-1 a period each (after Open; 0 without frames).
long long PassDurationMs(const FlicHeader& header);

// The FLIC file layout: the 128-byte file header, the 16-byte frame header, the 6-byte chunk
// header and the chunk types. All FLIC numbers are little-endian.
#pragma once

#include "flic/audio_track.h"
#include "platform/win16.h"
#include "render/byte_reader.h"
#include "render/frame_buffer.h"

inline constexpr WORD kFliMagic = 0xAF11;  // speed in 1/70 s, frame 0 at offset 128
inline constexpr WORD kFlcMagic = 0xAF12;  // speed in ms, frame 0 at oframe1; depth 16: 15-bit pixels
inline constexpr WORD kDtaMagic = 0xAF44;  // as FLC, with depth 15, 16 or 24 for hi-colour pixels
inline constexpr WORD kFrameType = 0xF1FA;
// The other frame type of files with the 12-byte header.
inline constexpr WORD kShortHeaderFrameType = 0xF5FA;
inline constexpr int kShortHeaderSize = 12;

// 5/70 s: the period of a file whose header gives none, and of the 12-byte-header files.
inline constexpr DWORD kDefaultPeriodMs = 5 * 1000 / 70;

// How the file's header is laid out and what its pixels are; FLX files (0xAF12, depth 16) are
// FLC with 15-bit pixels.
enum class FileVariant : std::uint8_t { Fli, Flc, Dta, Fli12 };
constexpr const char* VariantName(FileVariant v) {
    switch (v) {
        case FileVariant::Fli: return "FLI";
        case FileVariant::Flc: return "FLC";
        case FileVariant::Dta: return "DTA";
        case FileVariant::Fli12: return "FLI12";
    }
    return "FLC";
}
// Frames of these files may carry their own period (the word after the chunk count).
constexpr bool HasFrameDelays(FileVariant v) { return v == FileVariant::Flc || v == FileVariant::Dta; }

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
    WORD depth;  // as stored; the pixels it stands for are the frame buffer's `pixels`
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
    WORD delay;  // FLC family: this frame's period in ms when not 0
    BYTE reserved[6];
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
    DTA_BRUN = 25,
    DTA_COPY = 26,
    DTA_LC = 27,
};

// Each chunk type under its name, as tools print it. (flicgen keeps its own numbers on purpose.)
struct ChunkTypeName {
    ChunkType type;
    const char* name;
};
inline constexpr ChunkTypeName kChunkTypeNames[] = {
    {COLOR_256, "COLOR_256"}, {DELTA_FLC, "DELTA_FLC"}, {COLOR_64, "COLOR_64"}, {DELTA_FLI, "DELTA_FLI"},
    {BLACK, "BLACK"},         {BYTE_RUN, "BYTE_RUN"},   {FLI_COPY, "FLI_COPY"}, {PSTAMP, "PSTAMP"},
    {DTA_BRUN, "DTA_BRUN"},   {DTA_COPY, "DTA_COPY"},   {DTA_LC, "DTA_LC"},
};
// The name of `type`, or null for a type without one.
constexpr const char* ChunkName(WORD type) {
    for (const ChunkTypeName& t : kChunkTypeNames)
        if (t.type == type) return t.name;
    return nullptr;
}

// Hands `body` to the decoder of `type` for fb's pixels when fb is attached, and to nothing
// when it is not. False for the types that have no decoder there (hi-colour files read and
// ignore their palette chunks and skip DELTA_FLI; 12-byte-header files take COLOR_256 as
// COLOR_64).
bool DecodeChunk(FrameBuffer& fb, WORD type, ByteView body);

// Decoding from raw little-endian bytes, whatever the host's byte order.
FlicHeader ParseFlicHeader(const BYTE (&bytes)[kFlicHeaderSize]);

// What a file's first bytes say: its variant, its pixels, and the header brought to the form
// the rest of the player reads (speed in ms, never 0; oframe1 the offset of frame 0).
struct RecognisedHeader {
    FlicHeader header{};
    FileVariant variant = FileVariant::Flc;
    PixelFormat pixels = PixelFormat::Indexed;
};
// False for anything else: `got` bytes were read from the file's start into `bytes`.
bool RecogniseHeader(const BYTE (&bytes)[kFlicHeaderSize], std::size_t got, RecognisedHeader& out);
// The depth the pixels have: 8, 15, 16 or 24.
int PixelDepth(PixelFormat pixels);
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
// instead, as many FLC files do.
struct FlicDate {
    int year, month, day, hour, minute, second;
    bool utc;  // read as seconds since 1970
};
bool DecodeFlicDate(DWORD stamp, FlicDate& out);  // false for 0: no date
// ISO 8601 ("2002-03-04T05:06:08", "Z" added for UTC), or "none".
void FlicDateText(DWORD stamp, char (&out)[32]);

// One pass in milliseconds: frames 0 ... N-1 a period each (after Open; 0 without frames).
long long PassDurationMs(const FlicHeader& header);

#include "flic/diagnostics.h"
#include "player/flic_player.h"

namespace {

ChunkTap g_tap = nullptr;
void* g_tapContext = nullptr;

void ReportInvalidFrameType() { MessageBox(0, "Invalid Frame Type", "** Error **", MB_ICONSTOP); }

// Bytes between the file position and the end of the file, or -1 when that cannot be told.
LONG BytesLeft(HFILE file) {
    LONG here = _llseek(file, 0, 1);
    LONG end = _llseek(file, 0, 2);
    if (here < 0 || end < 0) return -1;
    _llseek(file, here, 0);
    return end - here;
}

// Reads the next top-level header, stepping over the audio chunks before it: their samples are
// read for playback from the track (AudioTrack), so for frames they are only in the way. False
// when fewer than 16 bytes are left.
bool ReadFrameHeader(HFILE file, BYTE (&raw)[kFrameHeaderSize]) {
    static_assert(kAudioHeaderSize == kFrameHeaderSize);
    for (;;) {
        if (_lread(file, raw, kFrameHeaderSize) != kFrameHeaderSize) return false;
        if (ParseFrameHeader(raw).type != kAudioChunkType) return true;
        // The size counts samples only; one past the file's end ends the frames too.
        LONG left = BytesLeft(file);
        DWORD samples = ParseAudioChunkHeader(raw).samples;
        if (left < 0 || samples >= static_cast<DWORD>(left)) {
            _llseek(file, 0, 2);
            return false;
        }
        _llseek(file, static_cast<LONG>(samples), 1);
    }
}

// The chunk data block, grown to at least n bytes. On a failed growth the old block is kept
// (it is still the frame's buffer) and 0 is returned.
HGLOBAL ChunkBuffer(HGLOBAL& hData, LONG n) {
    auto size = static_cast<DWORD>(n);
    if (hData == 0) {
        hData = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size);
        return hData;
    }
    if (GlobalSize(hData) >= size) return hData;
    HGLOBAL grown = GlobalReAlloc(hData, size, GMEM_ZEROINIT);
    if (grown != 0) hData = grown;
    return grown;
}

using Decoder = void (*)(ByteView, FrameBuffer&);

void DeltaFli(ByteView body, FrameBuffer& fb) { DoDeltaFli(body, fb); }

Decoder HiColourDecoderOf(WORD type) {
    switch (type) {
        case DTA_BRUN: return DoHiColourRun;
        case BYTE_RUN: return DoHiColourByteRun;
        case DTA_COPY:
        case FLI_COPY: return DoHiColourCopy;
        case DTA_LC:
        case DELTA_FLC: return DoHiColourDelta;
        case BLACK: return DoBlack;
        default: return nullptr;
    }
}

Decoder DecoderOf(const FrameBuffer& fb, WORD type) {
    if (fb.HiColour()) return HiColourDecoderOf(type);
    if (type == COLOR_256 && fb.sixBitColor256) return DoColor64;
    switch (type) {
        case COLOR_256: return DoColor256;
        case DELTA_FLC: return DoDeltaFlc;
        case COLOR_64: return DoColor64;
        case DELTA_FLI: return DeltaFli;
        case BLACK: return DoBlack;
        case BYTE_RUN: return DoByteRun;
        case FLI_COPY: return DoCopy;
        default: return nullptr;
    }
}

// The bytes of chunk data after a frame header: the header's size taken as signed 32 bits, less
// the header, 0 when that is not positive. Worked in 64 bits so that no size overflows.
LONG ChunkDataSize(DWORD size) {
    std::int64_t n = std::int64_t{static_cast<LONG>(size)} - kFrameHeaderSize;
    return n > 0 ? static_cast<LONG>(n) : 0;
}

}  // namespace

bool DecodeChunk(FrameBuffer& fb, WORD type, ByteView body) {
    Decoder decoder = DecoderOf(fb, type);
    if (decoder == nullptr) return false;
    // The one test that there is a frame buffer to decode into; the decoders rely on it.
    if (fb.Attached()) decoder(body, fb);
    return true;
}

int FlicFrame::Read(FlicPlayer& player, bool quiet) {
    BYTE raw[kFrameHeaderSize];
    if (!ReadFrameHeader(player.hFile, raw)) return 0;
    hdr = ParseFrameHeader(raw);
    player.frameDelay = 0;
    if (hdr.type != kFrameType && hdr.type != otherType) {
        if (!quiet) ReportInvalidFrameType();
        return 0;
    }
    if (HasFrameDelays(player.variant)) player.frameDelay = hdr.delay;
    LONG n = ChunkDataSize(hdr.size);
    if (n == 0) return 0;

    // The buffer never grows past what the rest of the file can supply, whatever the header
    // claims. Data that ends early is decoded as far as it goes: real files end a byte short.
    LONG left = BytesLeft(player.hFile);
    if (left >= 0 && n > left) n = left;
    if (n == 0) return 1;
    if (ChunkBuffer(hData, n) == 0) return 0;
    auto* data = static_cast<BYTE*>(GlobalLock(hData));
    if (data == nullptr) return 0;
    // One read of the whole chunk data, also for frames over 64 KB.
    LONG got = _hread(player.hFile, data, n);
    if (got > 0) DecodeChunks(player, ByteView{data, static_cast<std::size_t>(got)});
    GlobalUnlock(hData);
    return 1;
}

int FlicFrame::Skip(HFILE file, WORD* delay, bool quiet) {
    BYTE raw[kFrameHeaderSize];
    if (!ReadFrameHeader(file, raw)) return 0;
    FrameHeader scratch = ParseFrameHeader(raw);
    if (scratch.type != kFrameType && scratch.type != otherType) {
        if (!quiet) ReportInvalidFrameType();
        return 0;
    }
    if (delay != nullptr) *delay = scratch.delay;
    LONG n = ChunkDataSize(scratch.size);
    if (n > 0) _llseek(file, n, 1);
    return 1;
}

int FlicFrame::DecodeChunks(FlicPlayer& player, ByteView data) {
    // Offsets and sizes are taken in full 32 bits; a chunk that runs past the frame's data is
    // decoded from the bytes that are there and ends the walk.
    std::size_t pos = 0;
    int decoded = 0;
    player.changedColours = {};
    HoldDraws(player);
    for (int i = 0; i < hdr.chunks && decoded < kMaxDecodedChunksPerFrame; ++i) {
        if (data.size - pos < static_cast<std::size_t>(kChunkHeaderSize)) break;
        ChunkHeader chunk = ParseChunkHeader(data.data + pos);
        std::size_t start = pos;
        std::size_t left = data.size - start;
        bool runsPast = chunk.size > left;
        std::size_t chunkSize = runsPast ? left : chunk.size;
        std::size_t bodySize = chunkSize > kChunkHeaderSize ? chunkSize - kChunkHeaderSize : 0;
        ByteView body{data.data + start + kChunkHeaderSize, bodySize};
        pos = start + chunkSize;  // before the decoder runs: its result never moves the walk

        if (g_tap != nullptr) g_tap(g_tapContext, chunk.type, body.size);
        if (DecodeChunk(player, chunk.type, body)) ++decoded;
        // These draw the whole frame buffer, in the colours in effect.
        if (chunk.type == BLACK || chunk.type == BYTE_RUN || chunk.type == FLI_COPY) player.changedColours = {};
        // A chunk of size 0 leaves the walk where it is, so every remaining count would hand
        // over this same chunk again; decoding it again gives the same picture, and up to
        // 32767 whole-frame clears and draws would cost seconds for nothing.
        if (runsPast || chunkSize == 0) break;
    }
    RedrawChangedColours(player);
    return 1;
}

void SetChunkTap(ChunkTap tap, void* context) {
    g_tap = tap;
    g_tapContext = context;
}

ChunkTap CurrentChunkTap(void** context) {
    *context = g_tapContext;
    return g_tap;
}

// The scaled 8-bit frame buffer block, the scale tables, the drawing of the frame buffer and
// the chunk decoders that write into it.
//
// Block layout (one movable global block, zero-filled): a 40-byte BITMAPINFOHEADER, a 1024-byte
// colour table (256 16-bit indices on palette devices, RGBQUAD colours otherwise), then
// bufHeight bottom-up rows of `stride` bytes. Display row 0 is the top row although it is
// stored last.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/win16.h"
#include "render/byte_reader.h"

// The file's pixels: colour indices, or hi-colour words (little-endian 0RRRRRGGGGGBBBBB and
// RRRRRGGGGGGBBBBB) or byte triples (blue, green, red).
enum class PixelFormat : std::uint8_t { Indexed, Rgb555, Rgb565, Bgr24 };

// Hi-colour frame buffers hold 32-bit pixels (blue, green, red, 0: the device surface's own
// order), so drawing copies rows and every depth decodes into one layout.
inline constexpr int kHiColourPixelBytes = 4;

// What the chunk decoders may touch of the player record: the frame buffer and its pointers,
// the sizes, the scale tables, where and how it is drawn, and the animation's palette. The
// player record is one of these (the file, the header and the frame position are not).
//
// Attached() is the one test that a frame buffer is there: the decoders are handed only an
// attached one. Detach() forgets the block, its handle and every pointer into it; the block
// itself (the caller's), the palette and the tables are left as they are.
struct FrameBuffer {
    HPALETTE hPalette{};
    HPALETTE hOldPalette{};
    std::int16_t paletteCount{};  // entries of hPalette; only grows
    HDC hdc{};
    HGLOBAL hDib{};
    BITMAPINFO* lpbmi{};  // null when detached
    BYTE* lpBits{};  // lpbmi + 1064
    BYTE* lpColors{};  // lpbmi + 40
    std::int16_t colorUse{};  // DIB_PAL_COLORS on a palette device, else DIB_RGB_COLORS
    std::int16_t bufWidth{};
    std::int16_t bufHeight{};
    std::int16_t flicWidth{};
    std::int16_t flicHeight{};
    double xScale{};
    double yScale{};
    RECT destRect{};
    std::int32_t rowPad{};
    std::int16_t* colStart{};  // flicWidth + 1 entries used
    std::int16_t* rowStart{};  // flicHeight + 1 entries used
    std::int16_t* colRepeat{};  // flicWidth entries used
    std::int16_t* rowRepeat{};  // flicHeight entries used
    PixelFormat pixels{PixelFormat::Indexed};  // the file's, set by Open
    bool sixBitColor256{};  // COLOR_256 components are 0 ... 63, as COLOR_64's (12-byte-header files)
    // RGB devices: the colour-table entries whose colour a palette chunk of the frame being
    // decoded changed, one bit each. The screen keeps the old colours until they are drawn again.
    std::array<std::uint64_t, 4> changedColours{};
    // While a frame's chunks are decoded (HoldDraws), what the pixel chunks draw after a colour
    // change is gathered here and drawn at the frame's end with the recoloured part, so that no
    // pixel is converted twice. Display columns left ... right - 1, rows top ... bottom - 1.
    struct DrawBox {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool Empty() const { return right <= left || bottom <= top; }
        void Add(int l, int t, int r, int b);
    };
    bool drawsHeld{};
    mutable DrawBox heldDraw{};

    bool HiColour() const { return pixels != PixelFormat::Indexed; }
    // Bytes per frame buffer pixel: 1, or kHiColourPixelBytes for hi-colour files.
    int PixelBytes() const { return HiColour() ? kHiColourPixelBytes : 1; }
    // Bytes of one row's pixels, and of one row with its padding.
    std::int32_t RowBytes() const { return std::int32_t{bufWidth} * PixelBytes(); }
    std::int32_t stride() const { return RowBytes() + rowPad; }
    // Whether the four scale tables exist (BuildScaleTables ran to the end).
    bool ScaleTablesBuilt() const {
        return colStart != nullptr && rowStart != nullptr && colRepeat != nullptr && rowRepeat != nullptr;
    }
    // A locked frame buffer block and its scale tables.
    bool Attached() const { return lpbmi != nullptr && lpBits != nullptr && lpColors != nullptr && ScaleTablesBuilt(); }
    // Points lpbmi, lpColors and lpBits into a locked block.
    void PointInto(BYTE* block);
    void Detach();

    // A new frame buffer block of width x height (unlocked), or 0: 8-bit, or 32-bit for a
    // hi-colour file (the colour table is there too, unused, so the pixels start at 1064 alike).
    HGLOBAL AllocDib(std::int16_t width, std::int16_t height);
    // The four tables from flicWidth, flicHeight, xScale and yScale; 0 when one cannot be had.
    int BuildScaleTables();
    HPALETTE MakePalette(const PALETTEENTRY* entries, std::int16_t count);
};

inline constexpr int kDibHeaderSize = 40;
inline constexpr int kColorTableSize = 1024;
inline constexpr int kDibPixelOffset = kDibHeaderSize + kColorTableSize;  // 1064

// The colour table of a new block: the index table (entry i holding i, 16 bits each), then
// 512 zero bytes.
void WriteIndexTable(BYTE* colors);

// Bytes of one frame-buffer row: width brought up to a multiple of 4.
inline constexpr std::int32_t RowPad(std::int32_t width) { return width % 4 == 0 ? 0 : 4 - width % 4; }

// Display row r of the attached frame buffer, RowBytes() bytes; null when r is not a row of it.
// Every pixel write goes through a row so that nothing can wrap into the next row.
BYTE* DisplayRow(const FrameBuffer& fb, int r);

// Writes n copies of value from p. Runs are mostly a few bytes long, and two overlapping stores
// cost less than a call to memset.
inline void FillBytes(BYTE* p, std::size_t n, BYTE value) {
    if (n > 16) {
        std::memset(p, value, n);
    } else if (n >= 8) {
        std::uint64_t word = 0x0101010101010101ULL * value;
        std::memcpy(p, &word, 8);
        std::memcpy(p + n - 8, &word, 8);
    } else if (n >= 4) {
        std::uint32_t word = 0x01010101U * value;
        std::memcpy(p, &word, 4);
        std::memcpy(p + n - 4, &word, 4);
    } else if (n >= 2) {
        std::uint16_t word = static_cast<std::uint16_t>(0x0101U * value);
        std::memcpy(p, &word, 2);
        std::memcpy(p + n - 2, &word, 2);
    } else if (n == 1) {
        *p = value;
    }
}

// Writes `value` into `count` columns from `col`, clipped to [0, bufWidth).
inline void FillClipped(BYTE* row, int bufWidth, int col, int count, BYTE value) {
    if (col < 0) {
        count += col;
        col = 0;
    }
    if (count > bufWidth - col) count = bufWidth - col;
    if (count > 0) FillBytes(row + col, static_cast<std::size_t>(count), value);
}

// Copies display row r into display rows r + 1 ... r + repeat - 1, RowBytes() each by one
// block copy; rows past the bottom of the frame buffer are not written. Nothing when r is not
// a row of the frame buffer or repeat <= 1.
void RepeatDisplayRow(const FrameBuffer& fb, int r, int repeat);

// The one drawing call of a full-frame chunk: the whole frame buffer at destRect's corner.
void DrawWholeFrame(const FrameBuffer& fb);
// A redraw rectangle of display columns minCol ... minCol + width - 1 and display rows
// topRow ... topRow + height - 1; rows outside the frame buffer and empty sizes draw nothing.
int DrawRectangle(const FrameBuffer& fb, int minCol, int topRow, int width, int height);
// While on, the processor time of the drawing onto a device context is summed: seek copies are
// spaced by what decoding alone costs, as a seek draws only its last frame.
void WeighDraws(bool on);
DWORD DrawnUs();  // since WeighDraws(true)
// Drawing onto fb's device context for as long as it lives; within another, it counts once.
class DrawWeight {
public:
    explicit DrawWeight(const FrameBuffer& fb);
    ~DrawWeight();
    DrawWeight(const DrawWeight&) = delete;
    DrawWeight& operator=(const DrawWeight&) = delete;

private:
    bool weighs_;
    DWORD start_ = 0;
};

// Before a frame's chunks: from here on, a pixel chunk's drawing that follows a colour change
// of the frame is held back (heldDraw) for RedrawChangedColours.
void HoldDraws(FrameBuffer& fb);
// After a frame's chunks: draws, in one call, the held drawing together with the part of the
// picture whose colours changed (changedColours), which on an RGB device the pixel chunks did
// not already draw; then forgets both. A palette device needs no recolouring: realising the
// palette recolours the screen.
void RedrawChangedColours(FrameBuffer& fb);
// Marks entries first ... first + count - 1 of the colour table as changed where `colours`
// (RGBQUAD entries for them) differs from it.
void NoteColourChanges(FrameBuffer& fb, const BYTE* colours, int first, int count);

// Chunk decoders, each for an attached frame buffer. Each body ends where its chunk ends
// (clamped to the frame's data); a decoder never reads past it, outside the scale tables, or
// writes outside the frame buffer. The palette chunks change the colours and draw nothing; the
// pixel chunks write the picture and draw what changed on hdc.
void DoColor256(ByteView body, FrameBuffer& fb);
void DoColor64(ByteView body, FrameBuffer& fb);
void DoBlack(ByteView body, FrameBuffer& fb);
void DoByteRun(ByteView body, FrameBuffer& fb);
void DoCopy(ByteView body, FrameBuffer& fb);
std::int16_t DoDeltaFli(ByteView body, FrameBuffer& fb);  // what SetDIBitsToDevice returned
void DoDeltaFlc(ByteView body, FrameBuffer& fb);
// The pixel chunks of hi-colour files (fb.pixels not Indexed), into the 32-bit frame buffer:
// DTA_BRUN, BYTE_RUN (runs over the pixels' bytes), DTA_COPY and FLI_COPY (rows padded to an even
// number of pixels), DTA_LC and DELTA_FLC (line words and pixel packets).
void DoHiColourRun(ByteView body, FrameBuffer& fb);
void DoHiColourByteRun(ByteView body, FrameBuffer& fb);
void DoHiColourCopy(ByteView body, FrameBuffer& fb);
void DoHiColourDelta(ByteView body, FrameBuffer& fb);

// What the DELTA_FLI and DELTA_FLC decoders share: one animation line written through the scale
// tables into its display row, the packets that change it, the copy of its changed span into the
// line's extra display rows, and the redraw rectangle that the lines widen.
//
// A DeltaLine writes through a LinePlacer, so never outside its display row, and reads the
// scale tables only at the entries that BuildScaleTables set: pixels at animation columns at or
// past flicWidth are clipped (their bytes are consumed, nothing is written). A line without a
// display row (a shrunk picture's last lines) consumes its packets and changes nothing, not
// even the redraw rectangle.
#pragma once

#include "render/pixel_placement.h"

// Display columns minCol ... maxCol - 1 and display rows minRow ... maxRow (DELTA_FLC's
// bounds; DELTA_FLI takes its rows from its header); endRow is one past the last display row
// the lines' copies reach. Empty when maxCol <= minCol.
struct RedrawRect {
    int minCol, maxCol, minRow, maxRow, endRow;
};
RedrawRect EmptyRedrawRect(const FrameBuffer& fb);

// DELTA_FLC bands: a single line skip over more lines than this ends the band, so the gap is
// not redrawn.
inline constexpr int kFlcBandGap = 10;
// Draws a band's rectangle: one row below the lowest line's first row, and at least every copy
// row the lines wrote. Nothing for an empty one.
void DrawFlcBand(const FrameBuffer& fb, const RedrawRect& rect);

class DeltaLine {
  public:
    // Animation line y, 0 <= y < flicHeight.
    DeltaLine(FrameBuffer& fb, int y);

    bool HasRow() const { return placer_.HasRow(); }
    int displayRow() const { return rowIndex_; }

    // Starts a packet at animation column srcCol; widens the rectangle's left edge.
    void StartPacket(int srcCol, RedrawRect& rect);
    // Moves `skip` columns right of the current column and starts a packet there.
    void SkipAndStart(int skip, RedrawRect& rect) { StartPacket(srcCol_ + skip, rect); }
    // Literal pixels, one byte each, written one after another.
    void Copy(ByteView pixels);
    // `count` pixels taking the pattern's bytes in turn (a, b, a, b, ... for a pair).
    void Repeat(ByteView pattern, int count);
    // Ends the line: widens the rectangle's right edge and copies the changed span into the
    // line's extra display rows. Does nothing when the line had no packet.
    void Finish(RedrawRect& rect);

  private:
    // Moves past `count` pixels, dstCol by the display columns they cover.
    void Advance(int count);

    FrameBuffer& fb_;
    int y_;
    int rowIndex_;
    LinePlacer placer_;
    int srcCol_ = 0;
    int dstCol_ = 0;
    int lineFirstCol_ = -1;
};

// Reads `packetCount` packets of `pixelBytes`-byte units (1: DELTA_FLI bytes, 2: DELTA_FLC
// pairs) into `line`. A non-negative count gives that many literal units, a negative one a
// single unit repeated -count times. Stops at the first packet the body cannot hold in full,
// writing only the bytes that are there; false then.
bool DecodePackets(ByteReader& reader, DeltaLine& line, int packetCount, int pixelBytes,
                   RedrawRect& rect);

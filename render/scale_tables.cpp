#include <algorithm>

#include "render/frame_buffer.h"

namespace {

void FreeTable(std::int16_t*& table) {
    if (table != nullptr) LocalFree(LocalHandle(table));
    table = nullptr;
}

// A zero-filled table of `entries` 16-bit values, or null.
std::int16_t* NewTable(int entries) {
    HLOCAL mem = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, static_cast<DWORD>(entries) * sizeof(std::int16_t));
    if (mem == 0) return nullptr;
    return static_cast<std::int16_t*>(LocalLock(mem));
}

void FillStarts(std::int16_t* table, int last, double scale) {
    for (int i = 0; i <= last; ++i) table[i] = static_cast<std::int16_t>(scale * i);
}

// The last column (line) reaches the frame buffer's edge: the start table's last product can
// truncate one short of the buffer size, and a repeat of 1 would leave the enlarged picture's
// edge in colour 0. Never past the edge, never below 0.
void FillRepeats(std::int16_t* repeat, const std::int16_t* start, int count, int bufSize) {
    if (count < 1) return;  // no last entry to set
    for (int i = 0; i < count; ++i) repeat[i] = static_cast<std::int16_t>(start[i + 1] - start[i]);
    repeat[count - 1] = static_cast<std::int16_t>(std::max(0, bufSize - start[count - 1]));
}

}  // namespace

int FrameBuffer::BuildScaleTables() {
    // Attach refuses animations below 1 x 1; called on one anyway, no repeat table gets a last entry.
    FreeTable(colStart);
    colStart = NewTable(flicWidth + 2);
    FreeTable(rowStart);
    rowStart = NewTable(flicHeight + 1);
    if (colStart == nullptr) return 0;
    FillStarts(colStart, flicWidth, xScale);
    if (rowStart == nullptr) return 0;
    FillStarts(rowStart, flicHeight, yScale);
    FreeTable(colRepeat);
    colRepeat = NewTable(flicWidth + 2);
    FreeTable(rowRepeat);
    rowRepeat = NewTable(flicHeight + 2);
    if (colRepeat == nullptr) return 0;
    FillRepeats(colRepeat, colStart, flicWidth, bufWidth);
    if (rowRepeat == nullptr) return 0;
    FillRepeats(rowRepeat, rowStart, flicHeight, bufHeight);
    return 1;
}

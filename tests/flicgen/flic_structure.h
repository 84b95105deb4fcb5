// An independent reader of FLIC structure for flicgen's tests: header fields, frames, chunks,
// and a check that each chunk body is well formed (packets inside the picture and inside the
// body), with counts of the packet kinds seen. It does not draw pictures.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace flicgen_test {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at);

struct ChunkInfo {
    std::uint32_t size;
    std::uint16_t type;
    std::span<const std::uint8_t> body;
};

struct FrameInfo {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint16_t type;
    std::uint16_t chunkCount;
    std::vector<ChunkInfo> chunks;
};

struct FlicInfo {
    std::uint32_t sizeField, speed32, oframe1, oframe2;
    std::uint16_t magic, frameCount, width, height, depth;
    std::vector<FrameInfo> frames;  // from the first frame to the end of the file
    std::string problem;            // empty when frames and chunks tile the file exactly
};

// Frames start at oframe1 (FLC) or 128 (FLI) and are read to the end of the file.
FlicInfo ReadFlic(std::span<const std::uint8_t> file);

// What the body checks counted.
struct PacketCounts {
    int literal = 0;          // copied runs (pixel pairs for DELTA_FLC)
    int repeat = 0;           // repeated runs
    int moveOnly = 0;         // delta packets with count 0
    int lineSkipWords = 0;    // DELTA_FLC
    int longLineSkips = 0;    // DELTA_FLC line-skip words over more than 10 lines
    int maxLineSkip = 0;      // DELTA_FLC, lines in one word
    int lastPixelWords = 0;   // DELTA_FLC
    int maxLinePackets = 0;   // packets counted on one line
    int lastDeltaLine = -1;   // the last line a delta chunk wrote to
    int byteRunCountBytes255 = 0;  // BYTE_RUN lines whose count byte says 255
};

// Empty when the body of a chunk of this type is well formed for a width x height picture.
std::string CheckChunkBody(const ChunkInfo& chunk, int width, int height, PacketCounts& counts);

}  // namespace flicgen_test

// Chunks that replace the whole picture: BLACK, FLI_COPY, BYTE_RUN.
#include <algorithm>

#include "tools/flicgen/chunk_encoders.h"
#include "tools/flicgen/line_packets.h"

namespace flicgen {
namespace {

// BYTE_RUN: a positive count repeats one byte (at most 127 times), a negative count carries
// that many literal bytes (at most 128).
constexpr RunLimits kByteRunLimits{128, 127, 2, 3};

void PutByteRunLine(Bytes& body, Pixels line) {
    const std::vector<Run> runs = SplitRuns(line, kByteRunLimits);
    // Readers go by the width, not by this count, which cannot say more than 255.
    Put8(body, static_cast<std::uint8_t>(std::min<std::size_t>(runs.size(), 255)));
    for (const Run& run : runs) {
        if (run.repeat) {
            Put8(body, static_cast<std::uint8_t>(run.length));
            Put8(body, line[run.start]);
        } else {
            Put8(body, static_cast<std::uint8_t>(-static_cast<int>(run.length)));
            PutBytes(body, line.subspan(run.start, run.length));
        }
    }
}

}  // namespace

Bytes EncodeBlack() { return MakeChunk(ChunkType::Black, {}); }

Bytes EncodeFliCopy(Pixels picture, int width, int height) {
    return MakeChunk(ChunkType::FliCopy, picture.first(static_cast<std::size_t>(width) * height));
}

Bytes EncodeByteRun(Pixels picture, int width, int height) {
    Bytes body;
    const auto w = static_cast<std::size_t>(width);
    for (int y = 0; y < height; ++y) PutByteRunLine(body, picture.subspan(y * w, w));
    return MakeChunk(ChunkType::ByteRun, body);
}

}  // namespace flicgen

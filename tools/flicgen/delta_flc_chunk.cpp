// DELTA_FLC: changed lines as packets of pixel pairs, unchanged lines passed over by line-skip
// words, and the last pixel of an odd-width line in its own word.
#include "tools/flicgen/chunk_encoders.h"
#include "tools/flicgen/line_packets.h"

namespace flicgen {
namespace {

// Counts are in pixel pairs: a positive count copies that many pairs (at most 127), a negative
// one repeats one pair (at most 128 times). A new packet costs as much as one rewritten pair.
constexpr RunLimits kDeltaFlcLimits{127, 128, 2, 3};
constexpr std::size_t kMergeGap = 1;
constexpr std::size_t kMaxSkipPairs = 127;  // the skip byte counts pixels; keep it even
constexpr std::size_t kMaxPackets = 0x3FFF;
constexpr int kMaxLinesPerSkipWord = 16384;
constexpr std::uint16_t kLastPixelWord = 0x8000;

using Pairs = std::vector<std::uint16_t>;

Pairs LinePairs(Pixels line) {
    Pairs pairs(line.size() / 2);
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i] = static_cast<std::uint16_t>(line[2 * i] | line[2 * i + 1] << 8);
    return pairs;
}

void PutLineSkips(Bytes& body, int lines) {
    for (; lines > 0; lines -= kMaxLinesPerSkipWord) {
        const int step = lines < kMaxLinesPerSkipWord ? lines : kMaxLinesPerSkipWord;
        Put16(body, static_cast<std::uint16_t>(-step));
    }
}

void PutPacket(Bytes& body, const Pairs& pairs, const DeltaPacket& packet) {
    Put8(body, static_cast<std::uint8_t>(packet.skip * 2));
    const Run& run = packet.run;
    if (run.repeat) {
        Put8(body, static_cast<std::uint8_t>(-static_cast<int>(run.length)));
        Put16(body, pairs[run.start]);
        return;
    }
    Put8(body, static_cast<std::uint8_t>(run.length));
    for (std::size_t i = run.start; i < run.start + run.length; ++i) Put16(body, pairs[i]);
}

}  // namespace

std::optional<Bytes> EncodeDeltaFlc(Pixels before, Pixels after, int width, int height) {
    const auto w = static_cast<std::size_t>(width);
    const bool oddWidth = width % 2 != 0;
    Bytes body;
    Put16(body, 0);  // line count, known at the end
    int lineCount = 0;
    int skippedLines = 0;
    for (int y = 0; y < height; ++y) {
        const Pixels lineBefore = before.subspan(y * w, w);
        const Pixels lineAfter = after.subspan(y * w, w);
        const Pairs pairsBefore = LinePairs(lineBefore);
        const Pairs pairsAfter = LinePairs(lineAfter);
        const auto packets = PlanDeltaLine(std::span<const std::uint16_t>(pairsBefore),
                                           std::span<const std::uint16_t>(pairsAfter), kDeltaFlcLimits,
                                           kMergeGap, kMaxSkipPairs, kMaxPackets);
        if (!packets) return std::nullopt;
        const bool lastPixelChanged = oddWidth && lineBefore[w - 1] != lineAfter[w - 1];
        if (packets->empty() && !lastPixelChanged) {
            ++skippedLines;
            continue;
        }
        PutLineSkips(body, skippedLines);
        skippedLines = 0;
        if (lastPixelChanged) Put16(body, static_cast<std::uint16_t>(kLastPixelWord | lineAfter[w - 1]));
        Put16(body, static_cast<std::uint16_t>(packets->size()));
        for (const DeltaPacket& packet : *packets) PutPacket(body, pairsAfter, packet);
        ++lineCount;
    }
    Patch16(body, 0, static_cast<std::uint16_t>(lineCount));
    return MakeChunk(ChunkType::DeltaFlc, body);
}

}  // namespace flicgen

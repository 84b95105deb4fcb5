// DELTA_FLI: the changed lines from the first to the last changed one, each as byte packets.
#include <algorithm>

#include "tools/flicgen/chunk_encoders.h"
#include "tools/flicgen/line_packets.h"

namespace flicgen {
namespace {

// A negative count repeats one byte (at most 128 times), a positive count carries that many
// literal bytes (at most 127). Every packet costs a skip and a count byte, so a repeat that
// breaks a literal pays off only from 5 bytes on; gaps of 2 unchanged bytes are cheaper to rewrite.
constexpr RunLimits kDeltaFliLimits{127, 128, 2, 5};
constexpr std::size_t kMergeGap = 2;
constexpr std::size_t kMaxSkip = 255;
constexpr std::size_t kMaxPackets = 255;

bool LineDiffers(Pixels before, Pixels after) { return !std::equal(before.begin(), before.end(), after.begin()); }

void PutPacket(Bytes& body, Pixels line, const DeltaPacket& packet) {
    Put8(body, static_cast<std::uint8_t>(packet.skip));
    const Run& run = packet.run;
    if (run.repeat) {
        Put8(body, static_cast<std::uint8_t>(-static_cast<int>(run.length)));
        Put8(body, line[run.start]);
    } else {
        Put8(body, static_cast<std::uint8_t>(run.length));
        PutBytes(body, line.subspan(run.start, run.length));
    }
}

}  // namespace

std::optional<Bytes> EncodeDeltaFli(Pixels before, Pixels after, int width, int height) {
    const auto w = static_cast<std::size_t>(width);
    auto line = [w](Pixels picture, int y) { return picture.subspan(y * w, w); };
    int first = 0;
    while (first < height && !LineDiffers(line(before, first), line(after, first))) ++first;
    int last = height - 1;
    while (last >= first && !LineDiffers(line(before, last), line(after, last))) --last;

    Bytes body;
    Put16(body, static_cast<std::uint16_t>(first < height ? first : 0));
    Put16(body, static_cast<std::uint16_t>(last - first + 1));
    for (int y = first; y <= last; ++y) {
        const auto packets = PlanDeltaLine(line(before, y), line(after, y), kDeltaFliLimits, kMergeGap,
                                           kMaxSkip, kMaxPackets);
        if (!packets) return std::nullopt;
        Put8(body, static_cast<std::uint8_t>(packets->size()));
        for (const DeltaPacket& packet : *packets) PutPacket(body, line(after, y), packet);
    }
    return MakeChunk(ChunkType::DeltaFli, body);
}

}  // namespace flicgen

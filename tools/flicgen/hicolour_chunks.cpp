// The picture chunks of hi-colour files: pixels of 2 bytes (15 or 16 bits) or 3 (blue, green,
// red), in DTA_BRUN runs, DTA_COPY / FLI_COPY rows padded to an even count, BYTE_RUN over the
// pixels' bytes, and DTA_LC / DELTA_FLC line deltas of whole pixels.
#include "tools/flicgen/hicolour_chunks.h"

#include <algorithm>

#include "tools/flicgen/line_packets.h"

namespace flicgen {
namespace {

// DTA_BRUN: a positive count repeats one pixel (at most 127), a negative one copies (at most 128).
constexpr RunLimits kBrunLimits{128, 127, 2, 3};
// Line deltas: a positive count copies (at most 127), a negative one repeats (at most 128).
constexpr RunLimits kDeltaLimits{127, 128, 2, 3};
constexpr std::size_t kMaxSkip = 255;
// Keeps the top bit of a packet count clear, since the words with that bit set are line skips.
constexpr std::size_t kMaxPackets = 0x7FFF;
// The longest skip whose negative fits a signed 16-bit word.
constexpr int kMaxLinesPerSkipWord = 0x8000;

// Low byte first: a 16-bit word comes out little-endian, and 0xRRGGBB as blue, green, red.
void PutPixel(Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Put8(out, static_cast<std::uint8_t>(v >> (8 * i)));
}

std::span<const std::uint32_t> Line(HiColourPixels picture, int width, int y) {
    return picture.subspan(static_cast<std::size_t>(y) * width, static_cast<std::size_t>(width));
}

}  // namespace

// Drops the low bits of each component without rounding. At depth 16, (255, 128, 0) gives 31, 32
// and 0, stored as 0xFC00.
std::uint32_t HiColourValue(int depth, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (depth == 24) return std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
    if (depth == 16) return static_cast<std::uint32_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    return static_cast<std::uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

std::array<std::uint8_t, 3> ShownColour(int depth, std::uint32_t v) {
    // Repeating the top bits maps 0 to 0 and 31 to 255, so black and white survive; 16 becomes 128
    // | 4 = 132.
    auto widen5 = [](std::uint32_t c) { return static_cast<std::uint8_t>(c << 3 | c >> 2); };
    auto widen6 = [](std::uint32_t c) { return static_cast<std::uint8_t>(c << 2 | c >> 4); };
    if (depth == 24) return {static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    if (depth == 16) return {widen5(v >> 11), widen6(v >> 5 & 63), widen5(v & 31)};
    return {widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31)};
}

Bytes EncodeDtaBrun(HiColourPixels picture, int width, int height, int bytes) {
    Bytes body;
    for (int y = 0; y < height; ++y) {
        auto line = Line(picture, width, y);
        const std::vector<Run> runs = SplitRuns(line, kBrunLimits);
        // Caps the count where a byte ends; a line may have more runs than it can say.
        Put8(body, static_cast<std::uint8_t>(std::min<std::size_t>(runs.size(), 255)));
        for (const Run& run : runs) {
            // Only the low byte matters, in two's complement: a literal of 3 pixels is stored as
            // 0xFD, one of 128 as 0x80.
            Put8(body, static_cast<std::uint8_t>(run.repeat ? run.length : -static_cast<int>(run.length)));
            if (run.repeat) {
                PutPixel(body, line[run.start], bytes);
            } else {
                for (std::size_t i = run.start; i < run.start + run.length; ++i) PutPixel(body, line[i], bytes);
            }
        }
    }
    return MakeChunk(ChunkType::DtaBrun, body);
}

Bytes EncodeHiColourCopy(ChunkType type, HiColourPixels picture, int width, int height, int bytes) {
    Bytes body;
    for (int y = 0; y < height; ++y) {
        for (std::uint32_t v : Line(picture, width, y)) PutPixel(body, v, bytes);
        // One zero pixel evens out the row: a width of 5 at 2 bytes takes 12 bytes, not 10.
        if (width % 2 != 0) PutPixel(body, 0, bytes);
    }
    return MakeChunk(type, body);
}

// Runs are sought among bytes, not pixels, so an even area of 0x1234 does not shrink, while one of
// 0x0000 does. The line width handed on is therefore in bytes.
Bytes EncodeHiColourByteRun(HiColourPixels picture, int width, int height, int bytes) {
    std::vector<std::uint8_t> raw;
    raw.reserve(picture.size() * static_cast<std::size_t>(bytes));
    for (std::uint32_t v : picture) PutPixel(raw, v, bytes);
    return EncodeByteRun(raw, width * bytes, height);
}

std::optional<Bytes> EncodeHiColourDelta(ChunkType type, HiColourPixels before, HiColourPixels after, int width,
                                         int height, int bytes) {
    Bytes body;
    Put16(body, 0);  // line count, known at the end
    // skipped holds unchanged lines not yet written. They go out only ahead of a changed line, so
    // those at the bottom of the picture cost nothing.
    int lineCount = 0, skipped = 0;
    for (int y = 0; y < height; ++y) {
        auto lineAfter = Line(after, width, y);
        // Skips and runs count whole pixels here. One unchanged pixel between two changes is
        // rewritten rather than skipped.
        const auto packets = PlanDeltaLine(Line(before, width, y), lineAfter, kDeltaLimits, 1, kMaxSkip, kMaxPackets);
        if (!packets) return std::nullopt;
        if (packets->empty()) {
            ++skipped;
            continue;
        }
        // Three unchanged lines become the word 0xFFFD. More than 0x8000 would take several words;
        // the last step can leave skipped below zero, which is why it is reset afterwards.
        for (; skipped > 0; skipped -= kMaxLinesPerSkipWord)
            Put16(body, static_cast<std::uint16_t>(-std::min(skipped, kMaxLinesPerSkipWord)));
        skipped = 0;
        Put16(body, static_cast<std::uint16_t>(packets->size()));
        for (const DeltaPacket& p : *packets) {
            Put8(body, static_cast<std::uint8_t>(p.skip));
            const Run& run = p.run;
            if (run.repeat) {
                Put8(body, static_cast<std::uint8_t>(-static_cast<int>(run.length)));
                PutPixel(body, lineAfter[run.start], bytes);
            } else {
                Put8(body, static_cast<std::uint8_t>(run.length));
                for (std::size_t i = run.start; i < run.start + run.length; ++i) PutPixel(body, lineAfter[i], bytes);
            }
        }
        ++lineCount;
    }
    // Counts the lines that carry packets, not the skip words between them.
    Patch16(body, 0, static_cast<std::uint16_t>(lineCount));
    return MakeChunk(type, body);
}

}  // namespace flicgen

#include "tools/flicgen/frame_encoder.h"

namespace flicgen {

Bytes EncodeHiColourFrame(FlicVariant variant, HiColourPixels before, HiColourPixels after, bool black, int width,
                          int height, int bytes) {
    const bool dta = variant == FlicVariant::Dta;
    // Comes before the comparison, so a black frame gets its chunk even when the picture has not
    // changed.
    if (black) return MakeFrame({EncodeBlack()});
    // An empty before marks frame 0, which has nothing to be equal to and must get a full picture.
    if (!before.empty() && std::ranges::equal(before, after)) return MakeFrame({});
    std::vector<Bytes> candidates;
    candidates.push_back(dta ? EncodeDtaBrun(after, width, height, bytes) : EncodeHiColourByteRun(after, width, height, bytes));
    candidates.push_back(EncodeHiColourCopy(dta ? ChunkType::DtaCopy : ChunkType::FliCopy, after, width, height, bytes));
    if (!before.empty()) {
        auto delta = EncodeHiColourDelta(dta ? ChunkType::DtaLc : ChunkType::DeltaFlc, before, after, width, height, bytes);
        if (delta) candidates.push_back(std::move(*delta));
    }
    // min_element returns the first of equals, so on a tie the runs win over the copy and either
    // wins over the delta.
    auto smallest = std::ranges::min_element(candidates, {}, [](const Bytes& b) { return b.size(); });
    return MakeFrame({std::move(*smallest)});
}

}  // namespace flicgen

/*
 * Takes a FLIC file apart without drawing it and reports the first rule it breaks as text, with an
 * empty string for success. ReadFlic reads the header and walks the frames, and ReadChunks splits
 * each frame into chunks whose bodies are views into the caller's bytes, which must outlive the
 * result. CheckChunkBody is a separate second step: it picks a checker by chunk type, which runs a
 * Cursor over the body and adds to the caller's PacketCounts. Truncated bodies need no test at
 * each read, because the Cursor remembers the failure until Finish.
 */
#include "tests/flicgen/flic_structure.h"

#include <algorithm>

namespace flicgen_test {
namespace {

// Sequential little-endian reads; reading past the end yields 0 and marks the cursor.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint8_t U8() {
        if (at_ >= bytes_.size()) return Fail();
        return bytes_[at_++];
    }
    // The cast turns the byte into a signed count: 0xFD becomes -3.
    int S8() { return static_cast<std::int8_t>(U8()); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
    void Skip(std::size_t n) {
        // Compares with what is left instead of adding first. A skip that is too long marks the
        // cursor and moves it to the end, so later reads fail too.
        if (n > bytes_.size() - std::min(at_, bytes_.size())) Fail();
        at_ = std::min(at_ + n, bytes_.size());
    }
    bool Failed() const { return failed_; }
    // Cannot wrap, since U8 advances only below the size and Skip stops at it.
    std::size_t Remaining() const { return bytes_.size() - at_; }

private:
    std::uint8_t Fail() {
        failed_ = true;
        return 0;
    }
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    // Never cleared, so one check at the end of a body is enough.
    bool failed_ = false;
};

// A body may end with one padding byte, never more.
std::string Finish(const Cursor& in) {
    // Must come first: a skip that ran too far leaves the cursor at the end with nothing
    // remaining, which would otherwise look like a fully used body.
    if (in.Failed()) return "body ends inside a packet";
    if (in.Remaining() > 1) return std::to_string(in.Remaining()) + " unused bytes after the last packet";
    return {};
}

std::string CheckPalette(Cursor in) {
    const int packets = in.U16();
    int entry = 0;
    for (int p = 0; p < packets; ++p) {
        entry += in.U8();
        int count = in.U8();
        // A byte cannot hold 256, so 0 stands for a full palette.
        if (count == 0) count = 256;
        in.Skip(3 * static_cast<std::size_t>(count));
        entry += count;
        // A total of 256 is allowed, as the last entry written is then 255. Skipping 250 entries
        // and writing 10 gives 260 and is refused.
        if (entry > 256) return "palette packets pass entry 255";
    }
    return Finish(in);
}

std::string CheckByteRun(Cursor in, int width, int height, PacketCounts& counts) {
    for (int y = 0; y < height; ++y) {
        const int countByte = in.U8();
        int x = 0, packets = 0;
        for (; x < width && !in.Failed(); ++packets) {
            const int count = in.S8();
            if (count == 0) return "BYTE_RUN packet of count 0 on line " + std::to_string(y);
            // A positive count repeats one stored byte; a negative one copies that many bytes. The
            // delta packets use the opposite signs.
            in.Skip(count > 0 ? 1 : static_cast<std::size_t>(-count));
            x += count > 0 ? count : -count;
            ++(count > 0 ? counts.repeat : counts.literal);
        }
        // Packets may not run over the line end: on a line of 10 pixels, runs of 8 and 5 give 13
        // and are refused.
        if (x != width) return "BYTE_RUN line " + std::to_string(y) + " covers " + std::to_string(x) + " pixels";
        // The byte cannot hold more than 255, so a line of 300 packets must say 255. That is why
        // the loop above goes by the width and not by this byte.
        if (countByte != std::min(packets, 255)) return "BYTE_RUN count byte wrong on line " + std::to_string(y);
        counts.maxLinePackets = std::max(counts.maxLinePackets, packets);
        if (countByte == 255) ++counts.byteRunCountBytes255;
    }
    return Finish(in);
}

// One line of DELTA_FLI or DELTA_FLC packets; pixelsPerUnit is 2 for DELTA_FLC's pairs.
std::string CheckDeltaPackets(Cursor& in, int packets, int width, int pixelsPerUnit, PacketCounts& counts) {
    int x = 0;
    for (int p = 0; p < packets; ++p) {
        // The skip is in pixels for both formats, while the count is in units. With pairs, skip 4
        // and count -3 read 2 bytes and end at column 4 + 6 = 10.
        x += in.U8();
        const int count = in.S8();
        if (count == 0) {
            // Such a packet only moves on, for gaps wider than 255: column 300 can be reached by
            // skip 255 with count 0, then skip 45.
            ++counts.moveOnly;
        } else if (count < 0) {
            in.Skip(static_cast<std::size_t>(pixelsPerUnit));
            ++counts.repeat;
        } else {
            in.Skip(static_cast<std::size_t>(count * pixelsPerUnit));
            ++counts.literal;
        }
        x += (count < 0 ? -count : count) * pixelsPerUnit;
        if (x > width) return "delta packet ends at column " + std::to_string(x) + ", past the width";
    }
    counts.maxLinePackets = std::max(counts.maxLinePackets, packets);
    return {};
}

std::string CheckDeltaFli(Cursor in, int width, int height, PacketCounts& counts) {
    const int firstLine = in.U16();
    const int lineCount = in.U16();
    if (firstLine + lineCount > height) return "DELTA_FLI lines pass the height";
    for (int line = 0; line < lineCount; ++line) {
        // Overwritten for each line, including lines with 0 packets, so after several chunks it
        // tells about the latest one.
        counts.lastDeltaLine = firstLine + line;
        const int packets = in.U8();
        if (std::string problem = CheckDeltaPackets(in, packets, width, 1, counts); !problem.empty())
            return problem;
    }
    return Finish(in);
}

// Reads the opcode words before a DELTA_FLC line's packets; returns the packet count or -1.
int ReadFlcOpcodes(Cursor& in, int& y, PacketCounts& counts, std::string& problem) {
    while (!in.Failed()) {
        const std::uint16_t word = in.U16();
        // The top two bits give the kind of word: 00 a packet count, 11 a line skip, 10 a last
        // pixel.
        switch (word >> 14) {
        case 0: return word;
        case 3: {
            // The word is a negative 16-bit number of lines: 0xFFFD skips 3.
            const int lines = 0x10000 - word;
            y += lines;
            ++counts.lineSkipWords;
            if (lines > 10) ++counts.longLineSkips;
            counts.maxLineSkip = std::max(counts.maxLineSkip, lines);
            break;
        }
        case 2: {
            ++counts.lastPixelWords;
            const std::uint16_t next = in.U16();
            if (next >> 14 == 0) return next;
            problem = "a last-pixel word not followed by a packet count";
            return -1;
        }
        default: problem = "an opcode word with bits 15-14 = 01"; return -1;
        }
    }
    problem = "body ends inside the opcode words";
    return -1;
}

std::string CheckDeltaFlc(Cursor in, int width, int height, PacketCounts& counts) {
    const int lineCount = in.U16();
    int y = 0;
    // The line count covers only lines that have packets. Skipped lines move y but not line, so a
    // skip of 3 before the first of two lines puts them at 3 and 4.
    for (int line = 0; line < lineCount; ++line, ++y) {
        std::string problem;
        const int packets = ReadFlcOpcodes(in, y, counts, problem);
        if (packets < 0) return problem;
        // Checked after the opcodes, because a skip word may have moved y.
        if (y >= height) return "DELTA_FLC line " + std::to_string(y) + " is past the height";
        counts.lastDeltaLine = y;
        if (std::string bad = CheckDeltaPackets(in, packets, width, 2, counts); !bad.empty()) return bad;
    }
    return Finish(in);
}

// The caller has already made sure that the frame lies within the file, so chunks need checking
// only against the frame's end.
std::string ReadChunks(std::span<const std::uint8_t> file, FrameInfo& frame) {
    std::size_t at = frame.offset + 16;
    const std::size_t end = frame.offset + frame.size;
    for (int i = 0; i < frame.chunkCount; ++i) {
        if (at + 6 > end) return "chunk header past its frame at " + std::to_string(at);
        const std::uint32_t size = Read32(file, at);
        // The minimum of 6 keeps the body length below from wrapping and makes each chunk move the
        // position on.
        if (size < 6 || size > end - at) return "chunk size " + std::to_string(size) + " does not fit its frame";
        frame.chunks.push_back({size, Read16(file, at + 4), file.subspan(at + 6, size - 6)});
        at += size;
    }
    return at == end ? "" : "chunks leave " + std::to_string(end - at) + " bytes of their frame";
}

}  // namespace

FlicInfo ReadFlic(std::span<const std::uint8_t> file) {
    FlicInfo info{};
    if (file.size() < 128) {
        info.problem = "shorter than a header";
        return info;
    }
    info.sizeField = Read32(file, 0);
    info.magic = Read16(file, 4);
    info.frameCount = Read16(file, 6);
    info.width = Read16(file, 8);
    info.height = Read16(file, 10);
    info.depth = Read16(file, 12);
    info.speed32 = Read32(file, 16);
    info.oframe1 = Read32(file, 80);
    info.oframe2 = Read32(file, 84);
    // For FLC the header gives the start of the first frame, which steps over a prefix chunk; with
    // another magic number reading starts right after the header.
    std::size_t at = info.magic == 0xAF12 ? info.oframe1 : 128;
    while (at < file.size() && info.problem.empty()) {
        if (file.size() - at < 16) {
            info.problem = "frame header past the end of the file";
            break;
        }
        FrameInfo frame{static_cast<std::uint32_t>(at), Read32(file, at), Read16(file, at + 4), Read16(file, at + 6), {}};
        // A size of at least 16 covers the frame header and keeps the loop moving forward.
        if (frame.size < 16 || frame.size > file.size() - at) {
            info.problem = "frame size " + std::to_string(frame.size) + " does not fit the file";
            break;
        }
        info.problem = ReadChunks(file, frame);
        // A frame with bad chunks is still kept, along with the chunks read before the problem.
        // The local frame is moved from here, so its size is then taken from the list.
        info.frames.push_back(std::move(frame));
        at += info.frames.back().size;
    }
    // Frame sizes were checked against the file, so only a first-frame offset beyond the end can
    // lead here.
    if (info.problem.empty() && at != file.size()) info.problem = "frames start past the end of the file";
    return info;
}

// Does no bounds check: the caller must make sure that at + 1 is inside the bytes.
std::uint16_t Read16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

std::uint32_t Read32(std::span<const std::uint8_t> bytes, std::size_t at) {
    // The upper half is widened before the shift, since a 16-bit value would be promoted to signed
    // int and could overflow.
    return Read16(bytes, at) | static_cast<std::uint32_t>(Read16(bytes, at + 2)) << 16;
}

// Counts are added to and not reset, so one PacketCounts can sum up a whole animation.
std::string CheckChunkBody(const ChunkInfo& chunk, int width, int height, PacketCounts& counts) {
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    switch (chunk.type) {
    case 4:
    case 11: return CheckPalette(Cursor(chunk.body));
    case 7: return CheckDeltaFlc(Cursor(chunk.body), width, height, counts);
    case 12: return CheckDeltaFli(Cursor(chunk.body), width, height, counts);
    case 13: return chunk.body.empty() ? "" : "BLACK chunk with a body";
    case 15: return CheckByteRun(Cursor(chunk.body), width, height, counts);
    // Allows one padding byte: a 33 x 17 picture has 561 pixels, so 561 or 562 bytes pass. For a
    // shorter body the subtraction wraps to a huge number and fails as well.
    case 16: return chunk.body.size() - pixels <= 1 && chunk.body.size() >= pixels ? "" : "FLI_COPY of the wrong size";
    default: return "unexpected chunk type " + std::to_string(chunk.type);
    }
}

}  // namespace flicgen_test

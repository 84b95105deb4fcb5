// Builds small FLIC files in memory for tests: a header, frames and chunks with any sizes and
// types, including deliberately wrong ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& out, std::uint16_t v);
void Put32(Bytes& out, std::uint32_t v);
// Overwrite a little-endian field already in place, as a header patch does.
void Set16(Bytes& b, std::size_t at, std::uint16_t v);
void Set32(Bytes& b, std::size_t at, std::uint32_t v);

struct Chunk {
    std::uint16_t type;
    Bytes body;
    // The size field as written; by default 6 + body size.
    std::int64_t sizeOverride = -1;
};

struct Frame {
    std::vector<Chunk> chunks;
    std::int64_t sizeOverride = -1;  // the frame size field; by default 16 + chunk sizes
    std::uint16_t type = 0xF1FA;
    std::int64_t chunkCountOverride = -1;
    std::uint16_t delay = 0;  // the word after the chunk count
};

class FlicBuilder {
public:
    FlicBuilder(std::uint16_t magic, int width, int height, std::uint32_t speed);

    FlicBuilder& Frames(int headerFrames);  // header frame count; default: frames added minus 1
    FlicBuilder& Oframe1(std::uint32_t offset);  // written as is
    FlicBuilder& Prefix(Bytes bytes);  // bytes between the header and the first frame
    FlicBuilder& Add(Frame frame);
    FlicBuilder& Depth(std::uint16_t depth);

    Bytes Build() const;
    // Writes the file into the test's temporary folder and returns its path.
    std::string Write(const std::string& name) const;

    // Offsets of each frame's header in the built file.
    std::vector<std::uint32_t> FrameOffsets() const;

private:
    std::uint16_t magic_;
    int width_, height_;
    std::uint32_t speed_;
    std::uint16_t depth_ = 8;
    int headerFrames_ = -1;
    std::int64_t oframe1_ = -1;
    Bytes prefix_;
    std::vector<Frame> frames_;
};

Bytes FrameBytes(const Frame& frame);
// Writes raw bytes to a file in the test's temporary folder and returns its path.
std::string WriteTemp(const std::string& name, const Bytes& bytes);

}  // namespace test

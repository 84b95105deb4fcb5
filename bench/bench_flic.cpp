/*
 * Makes the benchmarks' input and plays it. GetAnimation generates an animation the first time a
 * shape is asked for, strips later palette chunks if the shape wants that, writes the file to a
 * temporary folder and keeps the result for the rest of the run. ChunkBodies walks such a file by
 * its stored frame and chunk sizes, which must therefore be right. ScaledPlayer opens the written
 * file, and PlayPass can then be repeated on it.
 */
#include "bench/bench_flic.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace bench {

namespace {

constexpr std::size_t kPicturesKept = 8;

std::uint32_t Get32(const Bytes& b, std::size_t at) {
    // Low byte first: 10 02 00 00 (hex) gives 0x210. The top byte is widened before its shift
    // because a byte promotes to int, where 0x80 << 24 would not fit.
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Get16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

bool IsPalette(WORD type) {
    return type == COLOR_256 || type == COLOR_64;
}

// Calls visit(frameIndex, chunkOffset, chunkSize, type) for every chunk of frames 0 ... N of a
// flicgen file (no prefix chunk: frame 0 follows the header).
template <typename Visit>
void ForEachChunk(const Bytes& file, Visit visit) {
    std::size_t frameAt = kFlicHeaderSize;
    for (int frame = 0; frameAt + kFrameHeaderSize <= file.size(); ++frame) {
        std::uint32_t frameSize = Get32(file, frameAt);
        int chunks = Get16(file, frameAt + 6);
        std::size_t chunkAt = frameAt + kFrameHeaderSize;
        for (int c = 0; c < chunks; ++c) {
            std::uint32_t size = Get32(file, chunkAt);
            visit(frame, chunkAt, size, Get16(file, chunkAt + 4));
            chunkAt += size;
        }
        // Steps by the frame's own size, not from where its last chunk ended; a frame size of 0
        // would keep the walk in place.
        frameAt += frameSize;
    }
}

// Copies the file frame by frame, leaving out palette chunks after frame 0. A frame with one
// palette and one delta chunk ends with a count of 1 and a size smaller by the palette chunk.
Bytes WithSteadyPalette(const Bytes& file) {
    Bytes out(file.begin(), file.begin() + kFlicHeaderSize);
    std::size_t frameAt = kFlicHeaderSize;
    while (frameAt + kFrameHeaderSize <= file.size()) {
        std::uint32_t frameSize = Get32(file, frameAt);
        bool first = frameAt == kFlicHeaderSize;
        // Kept as an offset, since the inserts below may move the vector's storage.
        std::size_t outFrame = out.size();
        out.insert(out.end(), file.begin() + frameAt, file.begin() + frameAt + kFrameHeaderSize);
        int chunks = Get16(file, frameAt + 6), kept = 0;
        std::size_t chunkAt = frameAt + kFrameHeaderSize;
        for (int c = 0; c < chunks; ++c) {
            std::uint32_t size = Get32(file, chunkAt);
            if (first || !IsPalette(Get16(file, chunkAt + 4))) {
                out.insert(out.end(), file.begin() + chunkAt, file.begin() + chunkAt + size);
                ++kept;
            }
            chunkAt += size;
        }
        // The copied header still holds the old size and count; the new ones are known only once
        // the chunks are in.
        Put32(out, outFrame, static_cast<std::uint32_t>(out.size() - outFrame));
        Put16(out, outFrame + 6, static_cast<std::uint16_t>(kept));
        frameAt += frameSize;
    }
    Put32(out, 0, static_cast<std::uint32_t>(out.size()));
    return out;
}

// Where the animations are written; removed with everything in it at exit.
class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("zoetrix-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The overload with an error code reports failure without throwing, which in a destructor
        // would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path File(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string Write(const Bytes& bytes, const std::string& name) {
    // Made at the first write and destroyed at normal exit, so returned paths stay good for the
    // whole run.
    static TempFolder folder;
    std::filesystem::path path = folder.File(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

Animation Generate(const AnimationShape& shape, const std::string& name) {
    flicgen::FlicOptions options;
    options.variant = shape.variant;
    options.width = shape.width;
    options.height = shape.height;
    options.frames = shape.frames;
    options.speed = 5;
    options.depth = shape.depth;
    flicgen::GeneratedFlic flic = flicgen::GenerateFlic(options);
    Animation animation;
    animation.file = shape.steadyPalette ? WithSteadyPalette(flic.file) : std::move(flic.file);
    // At most eight pictures are kept: 60 generated give 8, 2 give 2.
    std::size_t kept = std::min(flic.frames.size(), kPicturesKept);
    animation.pictures.assign(
        std::make_move_iterator(flic.frames.begin()),
        std::make_move_iterator(flic.frames.begin() + static_cast<std::ptrdiff_t>(kept)));
    animation.path = Write(animation.file, name);
    return animation;
}

}  // namespace

const Animation& GetAnimation(const AnimationShape& shape) {
    using Key = std::tuple<int, int, int, int, bool, int>;
    static std::map<Key, std::unique_ptr<Animation>> made;
    // Holds every field of AnimationShape; a field added there must be added here, or different
    // shapes would share one animation.
    Key key{static_cast<int>(shape.variant), shape.width, shape.height, shape.frames,
            shape.steadyPalette, shape.depth};
    // The lookup inserts an empty slot first, so made.size() already counts it: the first file is
    // numbered 1, and later ones get fresh numbers as nothing is erased.
    auto& slot = made[key];
    if (!slot) {
        std::string name = std::to_string(made.size()) +
                           (shape.variant == flicgen::FlicVariant::Fli ? ".fli" : ".flc");
        slot = std::make_unique<Animation>(Generate(shape, name));
    }
    return *slot;
}

std::vector<Bytes> ChunkBodies(const Bytes& file, WORD type) {
    std::vector<Bytes> bodies;
    ForEachChunk(file, [&](int, std::size_t at, std::uint32_t size, WORD chunkType) {
        // The stored size includes the chunk header, so a chunk of header alone gives an empty
        // body.
        if (chunkType == type)
            bodies.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + kChunkHeaderSize),
                                file.begin() + static_cast<std::ptrdiff_t>(at + size));
    });
    return bodies;
}

// If the file does not open, the player stays unattached, which callers test with attached().
// Multiplying before dividing keeps the percentage in whole numbers: 320 x 200 at 50 % asks for
// 160 x 101.
ScaledPlayer::ScaledPlayer(const std::string& path, int scalePercent, bool paletteDevice, bool convert) {
    if (!Open(path)) return;
    Attach({.width = player.flicWidth * scalePercent / 100,
            .height = player.flicHeight * scalePercent / 100 + 1,
            .paletteDevice = paletteDevice,
            .drawn = convert});
}

int ScaledPlayer::PlayPass() {
    // Seeking back to frame 1 lets passes follow one another. With 60 frames, the seek and 59
    // steps show 60, the number returned.
    player.SeekFrame(1);
    for (int n = 2; n <= player.header.frames; ++n) player.NextFrame();
    return player.header.frames;
}

}  // namespace bench

// Writing GIF89a through giflib: the screen with its global colour table and the looping
// block, then images with their graphic control blocks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win16.h"

struct GifFileType;

// A colour table: 0xRRGGBB entries, 2, 4, ... or 256 of them.
using ColourTable = std::vector<std::uint32_t>;

struct GifImage {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width x height indices, top row first
    ColourTable local;  // empty: the global table
    int transparent = -1;  // the index that leaves the picture as it was; -1: none
    int delayCs = 0;  // hundredths of a second, 0 ... 65535
    bool clearAfter = false;  // its rectangle becomes transparent before the next image
};

class GifStream {
public:
    explicit GifStream(ReplacedFile& out) : out_(out) {}
    ~GifStream();
    GifStream(const GifStream&) = delete;
    GifStream& operator=(const GifStream&) = delete;

    // The logical screen, the global colour table and a loop that repeats forever.
    bool Start(int width, int height, const ColourTable& global);
    bool Put(const GifImage& image);
    // The trailer; the file stays open for its owner to commit.
    bool End();

private:
    static int Write(GifFileType* gif, const std::uint8_t* bytes, int length);
    ReplacedFile& out_;
    GifFileType* gif_ = nullptr;
};

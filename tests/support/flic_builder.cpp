/*
 * Assembles FLIC files byte by byte: chunks go into their frame, frames into a body, and the body
 * behind a 128-byte header, all fields little-endian. The setters only store values; Build and
 * FrameOffsets compute the layout when called, both through FrameBytes, so that the offsets agree
 * with the bytes. A negative override means that the field is derived from the content, and any
 * other value is written as given, even when it contradicts the content. WriteTemp puts the bytes
 * in a folder named for the running test, under a root that belongs to the process.
 */
#include "tests/support/flic_builder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace test {

void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// at() throws std::out_of_range for a position past the end, where Put16 would grow the buffer.
void Set16(Bytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v);
    b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
    Set16(b, at, static_cast<std::uint16_t>(v));
    Set16(b, at + 2, static_cast<std::uint16_t>(v >> 16));
}

FlicBuilder::FlicBuilder(std::uint16_t magic, int width, int height, std::uint32_t speed)
    : magic_(magic), width_(width), height_(height), speed_(speed) {}

FlicBuilder& FlicBuilder::Frames(int n) { headerFrames_ = n; return *this; }
FlicBuilder& FlicBuilder::Oframe1(std::uint32_t offset) { oframe1_ = offset; return *this; }
FlicBuilder& FlicBuilder::Prefix(Bytes bytes) { prefix_ = std::move(bytes); return *this; }
FlicBuilder& FlicBuilder::Add(Frame frame) { frames_.push_back(std::move(frame)); return *this; }
FlicBuilder& FlicBuilder::Depth(std::uint16_t depth) { depth_ = depth; return *this; }

Bytes FrameBytes(const Frame& frame) {
    Bytes chunks;
    for (const Chunk& c : frame.chunks) {
        // The 6 is the chunk's own header, a 4-byte size and a 2-byte type. An override changes
        // this field alone: the whole body still follows.
        std::int64_t size = c.sizeOverride >= 0 ? c.sizeOverride : 6 + static_cast<std::int64_t>(c.body.size());
        Put32(chunks, static_cast<std::uint32_t>(size));
        Put16(chunks, c.type);
        chunks.insert(chunks.end(), c.body.begin(), c.body.end());
    }
    Bytes out;
    std::int64_t size = frame.sizeOverride >= 0 ? frame.sizeOverride : 16 + static_cast<std::int64_t>(chunks.size());
    Put32(out, static_cast<std::uint32_t>(size));
    Put16(out, frame.type);
    std::int64_t count = frame.chunkCountOverride >= 0 ? frame.chunkCountOverride : static_cast<std::int64_t>(frame.chunks.size());
    Put16(out, static_cast<std::uint16_t>(count));
    Put16(out, frame.delay);
    // Size, type, count and delay take 10 bytes; six zeros bring the header to 16.
    out.resize(out.size() + 6, 0);
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

Bytes FlicBuilder::Build() const {
    Bytes body;
    for (const Frame& f : frames_) {
        Bytes b = FrameBytes(f);
        body.insert(body.end(), b.begin(), b.end());
    }
    Bytes out;
    // Counted from the bytes really present, so a frame's size override does not change it.
    Put32(out, static_cast<std::uint32_t>(128 + prefix_.size() + body.size()));
    Put16(out, magic_);
    // The last frame added is taken as the ring frame, which the header leaves out: four frames
    // give 3, and none gives 0, not -1.
    int frames = headerFrames_ >= 0 ? headerFrames_ : (frames_.empty() ? 0 : static_cast<int>(frames_.size()) - 1);
    Put16(out, static_cast<std::uint16_t>(frames));
    Put16(out, static_cast<std::uint16_t>(width_));
    Put16(out, static_cast<std::uint16_t>(height_));
    Put16(out, depth_);
    Put16(out, 0);
    Put32(out, speed_);
    // The fields above end at byte 20. Zeros fill the gap up to byte 80, the place of the first
    // frame's offset.
    out.resize(80, 0);
    Put32(out, static_cast<std::uint32_t>(oframe1_ >= 0 ? oframe1_ : 128 + static_cast<std::int64_t>(prefix_.size())));
    out.resize(128, 0);
    out.insert(out.end(), prefix_.begin(), prefix_.end());
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<std::uint32_t> FlicBuilder::FrameOffsets() const {
    std::vector<std::uint32_t> offsets;
    std::uint32_t at = 128 + static_cast<std::uint32_t>(prefix_.size());
    for (const Frame& f : frames_) {
        // Taken before the step, so the first entry is 128 plus the prefix.
        offsets.push_back(at);
        at += static_cast<std::uint32_t>(FrameBytes(f).size());
    }
    return offsets;
}

namespace {

// One folder per test process, removed when it exits, so parallel runs never share files.
struct ProcessTempDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zoetrix-tests-" + std::to_string(::getpid()));
    ~ProcessTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& TempRoot() {
    // Created at the first call and destroyed at normal process exit, which is when the folder
    // goes.
    static ProcessTempDir dir;
    return dir.path;
}

}  // namespace

std::string WriteTemp(const std::string& name, const Bytes& bytes) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::filesystem::path dir = TempRoot();
    // Outside a running test there is no test info, and the file lands in the root itself.
    if (info != nullptr) dir /= std::string(info->test_suite_name()) + "." + info->name();
    std::filesystem::create_directories(dir);
    std::filesystem::path path = dir / name;
    // The same name written twice in one test replaces the first file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string FlicBuilder::Write(const std::string& name) const { return WriteTemp(name, Build()); }

}  // namespace test

// Packed seek copies: what is packed unpacks to the same bytes, runs are found wherever they lie,
// and packed bytes that do not add up are refused rather than written past.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "player/copy_packing.h"

namespace {

std::vector<BYTE> Pack(const std::vector<BYTE>& in, std::size_t room) {
    std::vector<BYTE> out(room);
    out.resize(PackBytes(in.data(), in.size(), out.data(), out.size()));
    return out;
}

std::vector<BYTE> Bytes(std::initializer_list<std::pair<int, int>> runs) {  // (count, value)
    std::vector<BYTE> bytes;
    for (auto [count, value] : runs) bytes.insert(bytes.end(), static_cast<std::size_t>(count), static_cast<BYTE>(value));
    return bytes;
}

TEST(CopyPacking, WhatIsPackedUnpacksToTheSameBytes) {
    std::mt19937 random(5);
    std::vector<BYTE> noise(3000);
    for (BYTE& b : noise) b = static_cast<BYTE>(random());
    std::vector<BYTE> cartoon = Bytes({{700, 0}, {3, 9}, {15, 4}, {16, 5}, {70000, 7}, {1, 1}, {200, 2}});
    cartoon.insert(cartoon.begin() + 900, noise.begin(), noise.end());
    std::vector<BYTE> longLiteral = noise;
    while (longLiteral.size() < 70000) longLiteral.insert(longLiteral.end(), noise.begin(), noise.end());
    struct Case {
        const char* why;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"runs at the start, the end and between literals", cartoon},
        {"a literal longer than a piece holds", longLiteral},
        {"one byte", {42}},
        {"runs just long enough and one short", Bytes({{16, 3}, {15, 4}, {16, 3}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<BYTE> packed = Pack(c.bytes, c.bytes.size() + 64);
        ASSERT_GT(packed.size(), 0u);
        std::vector<BYTE> back(c.bytes.size(), 0xEE);
        ASSERT_TRUE(UnpackBytes(packed.data(), packed.size(), back.data(), back.size()));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST(CopyPacking, RunsPackToTheirCountAndByte) {
    // 4 bytes of lengths and the byte for each run of 40000 and 100000 (two pieces).
    EXPECT_EQ(Pack(Bytes({{40000, 1}}), 100).size(), 5u + 4u);
    EXPECT_EQ(Pack(Bytes({{100000, 1}}), 100).size(), 2u * 5u + 4u);
    // Where the packed bytes would not fit the room given: 0, so the copy is kept as it is.
    std::vector<BYTE> noise(1000);
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<BYTE>(i * 7);
    EXPECT_EQ(Pack(noise, 750).size(), 0u);
}

TEST(CopyPacking, PackedBytesThatDoNotAddUpAreRefused) {
    std::vector<BYTE> bytes = Bytes({{5, 1}, {40, 2}, {5, 3}});
    std::vector<BYTE> packed = Pack(bytes, 200);
    ASSERT_GT(packed.size(), 0u);
    std::vector<BYTE> out(bytes.size() + 16);
    struct Case {
        const char* why;
        std::vector<BYTE> packed;
        std::size_t size;
    } cases[] = {
        {"cut short", std::vector<BYTE>(packed.begin(), packed.end() - 3), bytes.size()},
        {"more than the room", packed, bytes.size() - 1},
        {"less than asked for", packed, bytes.size() + 1},
        {"a literal past the end", {0xFF, 0x00, 1, 2}, 300},
        {"a run with no byte", {0x00, 0x00, 0x10, 0x00}, 16},
        {"a run past the room", {0x00, 0x00, 0xFF, 0xFF, 7}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(UnpackBytes(c.packed.data(), c.packed.size(), out.data(), c.size));
    }
}

}  // namespace

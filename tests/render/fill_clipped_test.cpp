// FillClipped, the one fill behind every run of repeated pixels: it writes exactly the columns
// of [col, col + count) that lie in [0, bufWidth), never a byte of the row's padding or of the
// row before it.
#include <gtest/gtest.h>

#include <string>

#include "render/frame_buffer.h"

namespace {

struct FillCase {
    int col, count;
    const char* row;  // the 10 columns and 2 bytes of padding after the fill: 'v' filled
};

TEST(FillClipped, WritesOnlyTheColumnsOfTheRow) {
    constexpr int kWidth = 10;
    const FillCase cases[] = {
        {0, 10, "vvvvvvvvvv.."}, {0, 11, "vvvvvvvvvv.."}, {7, 3, ".......vvv.."},  {7, 4, ".......vvv.."},
        {9, 1, ".........v.."},  {9, 2, ".........v.."},  {9, 50, ".........v.."}, {10, 1, "............"},
        {12, 3, "............"}, {-2, 3, "v..........."}, {-2, 2, "............"}, {-5, 20, "vvvvvvvvvv.."},
        {3, 0, "............"},  {3, -4, "............"}, {2, 3, "..vvv......."},
    };
    for (const FillCase& c : cases) {
        // Guards before the row and past its padding: a write there is a write into a neighbour.
        std::string bytes(2 + kWidth + 2 + 2, '.');
        FillClipped(reinterpret_cast<BYTE*>(bytes.data() + 2), kWidth, c.col, c.count, 'v');
        EXPECT_EQ(bytes, std::string("..") + c.row + "..") << "col " << c.col << ", count " << c.count;
    }
}

}  // namespace

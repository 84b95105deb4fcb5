// The clipboard calls: what other programs are offered, who owns the blocks, what is refused.
#include <cstring>
#include <string>
#include <vector>

#include "tests/user/user_test_support.h"

namespace {

using usertest::Backend;
using usertest::MakeWindow;

class Clipboard : public usertest::UserTest {
protected:
    void TearDown() override {
        CloseClipboard();  // a failed test must not leave it open for the next
        usertest::UserTest::TearDown();
    }
};

HGLOBAL BlockOf(const std::vector<BYTE>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

HGLOBAL TextBlock(const char* text) { return BlockOf(std::vector<BYTE>(text, text + std::strlen(text) + 1)); }

std::vector<BYTE> DibHeader(LONG width, LONG height, WORD bits, DWORD colours) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biClrUsed = colours;
    std::vector<BYTE> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    return bytes;
}

void Append(std::vector<BYTE>& bytes, std::initializer_list<int> values) {
    for (int v : values) bytes.push_back(static_cast<BYTE>(v));
}

// 3 x 2, 8 bits, two colours, bottom-up: rows padded to 4 bytes, the bottom row stored first.
std::vector<BYTE> SmallDib8() {
    std::vector<BYTE> dib = DibHeader(3, 2, 8, 2);
    Append(dib, {0x30, 0x20, 0x10, 0, 0xFF, 0xEE, 0xDD, 0});  // blue, green, red, 0
    Append(dib, {1, 1, 0, 0xAA});  // bottom row, then its padding
    Append(dib, {0, 1, 5, 0xAA});  // top row; 5 has no colour
    return dib;
}

TEST_F(Clipboard, TextAndAPictureAreOfferedWhenTheClipboardCloses) {
    HWND hwnd = MakeWindow();
    ASSERT_TRUE(OpenClipboard(hwnd));
    EXPECT_FALSE(OpenClipboard(hwnd));  // open already
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL text = TextBlock("frame 7 of a.fli");
    HGLOBAL dib = BlockOf(SmallDib8());
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
    EXPECT_EQ(SetClipboardData(CF_DIB, dib), dib);
    EXPECT_EQ(Backend().clipboardChanges, 0);  // nothing before the close
    ASSERT_TRUE(CloseClipboard());

    const platform::ClipboardContents& offered = Backend().clipboard;
    EXPECT_EQ(Backend().clipboardChanges, 1);
    ASSERT_TRUE(offered.hasText);
    EXPECT_EQ(offered.text, "frame 7 of a.fli");
    ASSERT_TRUE(offered.hasImage);
    EXPECT_EQ(offered.image.width, 3);
    EXPECT_EQ(offered.image.height, 2);
    std::vector<BYTE> expected = {0x10, 0x20, 0x30, 0xDD, 0xEE, 0xFF, 0, 0, 0,  // top row
                                  0xDD, 0xEE, 0xFF, 0xDD, 0xEE, 0xFF, 0x10, 0x20, 0x30};
    EXPECT_EQ(offered.image.rgb, expected);

    // The clipboard owns the blocks until it is emptied again, then frees them.
    EXPECT_NE(GlobalSize(text), 0u);
    ASSERT_TRUE(OpenClipboard(0));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GlobalSize(text), 0u);
    EXPECT_EQ(GlobalSize(dib), 0u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(Backend().clipboardChanges, 2);
    EXPECT_FALSE(Backend().clipboard.hasText || Backend().clipboard.hasImage);
}

TEST_F(Clipboard, TopDownAndTrueColourPicturesKeepTheirRowsAndChannels) {
    std::vector<BYTE> dib24 = DibHeader(2, -2, 24, 0);  // top-down
    Append(dib24, {1, 2, 3, 4, 5, 6, 0, 0});  // top row: blue, green, red per pixel, then padding
    Append(dib24, {7, 8, 9, 10, 11, 12, 0, 0});
    std::vector<BYTE> dib32 = DibHeader(1, 2, 32, 0);
    Append(dib32, {1, 2, 3, 0, 4, 5, 6, 0});  // bottom row first
    struct Case {
        std::vector<BYTE> dib;
        std::vector<BYTE> rgb;
    } cases[] = {{dib24, {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}}, {dib32, {6, 5, 4, 3, 2, 1}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(OpenClipboard(0));
        EmptyClipboard();
        EXPECT_NE(SetClipboardData(CF_DIB, BlockOf(c.dib)), 0);
        CloseClipboard();
        EXPECT_EQ(Backend().clipboard.image.rgb, c.rgb);
    }
}

TEST_F(Clipboard, WhatCannotBeOfferedIsRefusedAndStaysTheCallers) {
    std::vector<BYTE> cut = SmallDib8();
    cut.pop_back();
    std::vector<BYTE> fourBits = DibHeader(2, 1, 4, 2);
    Append(fourBits, {0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0});
    std::vector<BYTE> compressed = SmallDib8();
    compressed[16] = 1;  // biCompression: run-length
    std::vector<BYTE> tooManyColours = SmallDib8();
    tooManyColours[32] = 1;  // biClrUsed 257
    tooManyColours[33] = 1;
    std::vector<BYTE> noWidth = DibHeader(0, 1, 24, 0);
    Append(noWidth, {0, 0, 0, 0});
    std::vector<BYTE> unended = {'a', 'b'};
    struct Case {
        const char* what;
        UINT format;
        std::vector<BYTE> bytes;
    } cases[] = {
        {"a DIB a byte short", CF_DIB, cut},     {"4-bit DIB", CF_DIB, fourBits},
        {"compressed DIB", CF_DIB, compressed},  {"257 colours", CF_DIB, tooManyColours},
        {"width 0", CF_DIB, noWidth},            {"text without its zero", CF_TEXT, unended},
        {"a format of its own", 0xC000, {'x', 0}},
    };
    HWND hwnd = MakeWindow();
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    for (const Case& c : cases) {
        HGLOBAL block = BlockOf(c.bytes);
        EXPECT_EQ(SetClipboardData(c.format, block), 0) << c.what;
        EXPECT_EQ(GlobalSize(block), c.bytes.size()) << c.what;  // not freed, not taken
        GlobalFree(block);
    }
    EXPECT_EQ(SetClipboardData(CF_TEXT, 0), 0);  // rendering on request is not offered
    CloseClipboard();

    HGLOBAL text = TextBlock("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, text), 0);  // not open
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_FALSE(OpenClipboard(0x7FFF));  // no such window
    GlobalFree(text);
}

TEST_F(Clipboard, ClosingWithoutAChangeKeepsWhatIsOffered) {
    ASSERT_TRUE(OpenClipboard(0));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("kept"));
    CloseClipboard();
    ASSERT_TRUE(OpenClipboard(0));
    CloseClipboard();
    EXPECT_EQ(Backend().clipboardChanges, 1);
    EXPECT_EQ(Backend().clipboard.text, "kept");
    // A second block of a format replaces (and frees) the first.
    ASSERT_TRUE(OpenClipboard(0));
    HGLOBAL first = TextBlock("one");
    SetClipboardData(CF_TEXT, first);
    SetClipboardData(CF_TEXT, TextBlock("two"));
    EXPECT_EQ(GlobalSize(first), 0u);
    CloseClipboard();
    EXPECT_EQ(Backend().clipboard.text, "two");
}

}  // namespace

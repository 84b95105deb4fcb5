// After playback the retained frame follows the client area as the live picture does. A new
// fitted size gets a new block holding the same frame decoded again from the file at that size,
// as a seek decodes it, so it is exactly what playback would draw there. Only when the file can
// no longer be read is the block made from the animation pixels the old one holds (exact when it
// was drawn at a scale of 1 or more).
#include <algorithm>
#include <cstring>
#include <vector>

#include "player/flic_player.h"

namespace {

// The animation the retained frame shows; a later file that fails to open changes the player's.
std::int16_t g_retainedWidth = 0;
std::int16_t g_retainedStop = 0;
std::int16_t g_retainedHeight = 0;
PixelAspect g_retainedFileAspect{};  // the file's own, for Correct Aspect switched later
PixelAspect g_retainedAspect{};  // the one the block was drawn at
char g_retainedPath[256] = "";  // its file; empty when its name did not fit

void Remember(const char* path) {
    std::size_t length = path != nullptr ? std::strlen(path) : sizeof g_retainedPath;
    if (length >= sizeof g_retainedPath) length = 0;
    std::memcpy(g_retainedPath, path, length);
    g_retainedPath[length] = '\0';
}

// Opens `path` and decodes stop `frame` into a new block placed at `fit` (none: fitted to the
// client), drawn on the window; the block (unlocked) or 0, the player closed again either way.
// The animation must be the one expected (sizes of 0: any), so a file changed meanwhile is not
// shown in another's place.
HGLOBAL Decode(HWND hwnd, const char* path, std::int16_t frame, const RECT* fit, int width, int height) {
    FlicPlayer& player = g_player;
    if (path[0] == '\0' || player.Open(path) == 0) return 0;
    if (width > 0 && (player.flicWidth != width || player.flicHeight != height)) {
        player.Close();
        return 0;
    }
    player.aspect = ShownAspect(player.header);
    RECT place;
    if (fit != nullptr) {
        place = *fit;
    } else {
        RECT client;
        GetClientRect(hwnd, &client);
        bool fullScreen = (GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0;
        place = PlacePicture(client, player.flicWidth, player.flicHeight, player.aspect, fullScreen);
    }
    HDC hdc = GetDC(hwnd);
    BeginSeeking(player);
    HGLOBAL block = player.Attach(0, &place, hdc);
    if (block != 0) {
        SeekingAttached(player, true);
        if (frame > 0) ShowFrame(player, frame);
        if (player.hPalette != 0) SelectPalette(hdc, player.hOldPalette, FALSE);
        GlobalUnlock(block);
    }
    EndSeeking();
    player.Close();
    ReleaseDC(hwnd, hdc);
    return block;
}

// Along one axis of `count` animation pixels: for each display position of the new block, the
// display position of the same animation pixel in the old one. Both follow the placement rule
// (start = scale x index, truncated as the scale tables do; the last pixel reaches the edge).
std::vector<int> SourcePositions(int count, double scale, int size, double oldScale, int oldSize) {
    std::vector<int> from(static_cast<std::size_t>(size), 0);
    for (int i = 0; i < count; ++i) {
        int start = static_cast<std::int16_t>(scale * i);
        int end = i == count - 1 ? size : static_cast<std::int16_t>(scale * (i + 1));
        int source = std::clamp<int>(static_cast<std::int16_t>(oldScale * i), 0, oldSize - 1);
        for (int p = std::max(start, 0); p < std::min(end, size); ++p) from[static_cast<std::size_t>(p)] = source;
    }
    return from;
}

// A block `width` wide holding the old block's picture, or 0 when there is no memory for it.
HGLOBAL Replaced(const BYTE* old, int oldWidth, int oldHeight, int width, int height, PixelAspect aspect) {
    HGLOBAL block = g_player.AllocDib(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
    if (block == 0) return 0;
    auto* out = static_cast<BYTE*>(GlobalLock(block));
    if (out == nullptr) {
        GlobalFree(block);
        return 0;
    }
    // Without a palette device the colours live in the block.
    std::memcpy(out + kDibHeaderSize, old + kDibHeaderSize, kColorTableSize);
    double oldScale = static_cast<double>(oldWidth) / g_retainedWidth;
    double scale = static_cast<double>(width) / g_retainedWidth;
    double oldRowScale = VerticalScale(oldWidth, g_retainedWidth, g_retainedAspect);
    double rowScale = VerticalScale(width, g_retainedWidth, aspect);
    std::vector<int> cols = SourcePositions(g_retainedWidth, scale, width, oldScale, oldWidth);
    std::vector<int> rows = SourcePositions(g_retainedHeight, rowScale, height, oldRowScale, oldHeight);
    int bytes = g_player.PixelBytes();
    std::int32_t oldStride = oldWidth * bytes + (bytes == 1 ? RowPad(oldWidth) : 0);
    std::int32_t stride = width * bytes + (bytes == 1 ? RowPad(width) : 0);
    // Bottom-up rows: display row r is stored at height - 1 - r.
    for (int r = 0; r < height; ++r) {
        const BYTE* src = old + kDibPixelOffset + (oldHeight - 1 - rows[static_cast<std::size_t>(r)]) * oldStride;
        BYTE* dst = out + kDibPixelOffset + (height - 1 - r) * stride;
        if (bytes == 1) {
            for (int c = 0; c < width; ++c) dst[c] = src[cols[static_cast<std::size_t>(c)]];
        } else {
            for (int c = 0; c < width; ++c)
                std::memcpy(dst + bytes * c, src + bytes * cols[static_cast<std::size_t>(c)], static_cast<std::size_t>(bytes));
        }
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

void FrameRetained(const FlicPlayer& player) {
    g_retainedStop = ShownFrame(player);
    g_retainedWidth = player.flicWidth;
    g_retainedHeight = player.flicHeight;
    g_retainedFileAspect = FileAspect(player.header);
    g_retainedAspect = player.aspect;
    Remember(player.path);
}

std::int16_t RetainedFrame() { return g_hFrameDib != 0 ? g_retainedStop : -1; }

BOOL ShowStill(HWND hwnd, const char* path) {
    if (g_playing || g_player.lpbmi != nullptr) return FALSE;
    HGLOBAL block = Decode(hwnd, path, 0, nullptr, 0, 0);
    if (block == 0) return FALSE;
    if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
    g_hFrameDib = block;
    FrameRetained(g_player);
    g_retainedStop = 0;
    Remember(path);
    // Erased, so that a larger old picture does not stay beside the new one.
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

void FitRetainedFrame(HWND hwnd) {
    if (g_playing || g_hFrameDib == 0 || g_player.lpbmi != nullptr) return;
    if (g_retainedWidth < 1 || g_retainedHeight < 1) return;
    RECT client;
    GetClientRect(hwnd, &client);
    if (client.right - client.left < 1 || client.bottom - client.top < 1) return;  // minimised
    WindowScaleFollows(hwnd);
    PixelAspect aspect = g_correctAspect ? g_retainedFileAspect : PixelAspect{};
    bool fullScreen = (GetWindowLong(hwnd, GWL_STYLE) & WS_POPUP) != 0;
    RECT fit = PlacePicture(client, g_retainedWidth, g_retainedHeight, aspect, fullScreen);
    int width = fit.right - fit.left;
    int height = PictureHeight(width, g_retainedWidth, g_retainedHeight, aspect);
    auto* old = static_cast<BYTE*>(GlobalLock(g_hFrameDib));
    if (old == nullptr) return;
    const BITMAPINFOHEADER& header = reinterpret_cast<const BITMAPINFO*>(old)->bmiHeader;
    int oldWidth = static_cast<int>(header.biWidth);
    int oldHeight = static_cast<int>(header.biHeight);
    bool same = width == oldWidth && height == oldHeight;
    // A block of another depth than the player's would be read with the wrong rows.
    bool sameDepth = header.biBitCount == 8 * g_player.PixelBytes();
    if (same || oldWidth < 1 || oldHeight < 1 || height < 1 || !sameDepth) {
        GlobalUnlock(g_hFrameDib);
        // The same picture in a new place; one that cannot be made stays where it was.
        if (same) g_player.destRect = fit;
        return;
    }
    GlobalUnlock(g_hFrameDib);
    // Decoding again sets the player's sizes, place and aspect itself.
    HGLOBAL block = Decode(hwnd, g_retainedPath, g_retainedStop, &fit, g_retainedWidth, g_retainedHeight);
    if (block == 0) {
        old = static_cast<BYTE*>(GlobalLock(g_hFrameDib));
        if (old == nullptr) return;
        block = Replaced(old, oldWidth, oldHeight, width, height, aspect);
        GlobalUnlock(g_hFrameDib);
        if (block == 0) return;
        g_player.bufWidth = static_cast<std::int16_t>(width);
        g_player.bufHeight = static_cast<std::int16_t>(height);
        g_player.rowPad = g_player.HiColour() ? 0 : RowPad(width);
        g_player.destRect = fit;
    }
    GlobalFree(g_hFrameDib);
    g_hFrameDib = block;
    g_retainedAspect = aspect;
}

std::int16_t RetainedStop() { return g_retainedStop; }

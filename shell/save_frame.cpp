// Taking the frame shown out of the player: into a PNG file (File > Save Frame As PNG) or onto
// the clipboard (Edit > Copy Frame). The picture is taken when the command comes, so playback
// going on behind the save dialog does not change what is saved.
#include <cstring>

#include "export/export.h"
#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

// The retained frame block as drawn: its header, its colour table (RGB on the desktop), then
// bottom-up rows of 8-bit indices, or of 32-bit pixels (blue, green, red, 0) for hi-colour files.
bool PictureOfBlock(HGLOBAL block, FramePicture& picture) {
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    if (bytes == nullptr) return false;
    const BITMAPINFOHEADER& h = reinterpret_cast<const BITMAPINFO*>(bytes)->bmiHeader;
    long width = h.biWidth, height = h.biHeight;
    int pixelBytes = h.biBitCount / 8;
    long stride = pixelBytes == 1 ? width + RowPad(static_cast<int>(width)) : width * 4;
    bool whole = (h.biBitCount == 8 || h.biBitCount == 32) && width > 0 && height > 0 &&
                 kDibPixelOffset + static_cast<std::uint64_t>(stride) * height <= GlobalSize(block);
    if (whole) {
        picture.width = static_cast<int>(width);
        picture.height = static_cast<int>(height);
        picture.rgba.resize(static_cast<std::size_t>(width * height * 4));
        const BYTE* colours = bytes + kDibHeaderSize;  // blue, green, red, 0
        std::uint8_t* out = picture.rgba.data();
        for (long r = 0; r < height; ++r) {
            const BYTE* row = bytes + kDibPixelOffset + (height - 1 - r) * stride;
            for (long c = 0; c < width; ++c, out += 4) {
                const BYTE* quad = pixelBytes == 1 ? colours + 4 * row[c] : row + 4 * c;
                out[0] = quad[2];
                out[1] = quad[1];
                out[2] = quad[0];
                out[3] = 255;
            }
        }
    }
    GlobalUnlock(block);
    return whole;
}

// The frame on screen: decoded again at the animation's own size, or as the window draws it.
bool ShownPicture(bool drawnSize, FramePicture& picture, int& stop) {
    stop = g_playing ? ShownFrame(g_player) : RetainedStop();
    if (drawnSize && g_playing && g_player.Attached()) {
        picture = PictureOf(g_player);
        return !picture.rgba.empty();
    }
    if (drawnSize) return g_hFrameDib != 0 && PictureOfBlock(g_hFrameDib, picture);
    const char* path = g_playing && g_player.path != nullptr ? g_player.path : g_flicPath;
    return DecodeFramePicture(path, stop, -1, picture);
}

void Refused(HWND hwnd, const char* text) { MessageBox(hwnd, text, "** Error **", MB_ICONSTOP); }

bool ChoosePngFile(HWND hwnd, int stop, char* file) {
    static const char kFilter[] = "PNG Files (*.png)\0*.png\0";
    char ending[16];
    wsprintf(ending, "-%d.png", stop + 1);
    char folder[kPathSize];
    ExportName(g_flicPath, ending, folder, file);
    OPENFILENAME ofn = FileDialogRecord(hwnd, kFilter, file, kPathSize);
    ofn.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
    ofn.lpstrTitle = "Save Frame As PNG";
    ofn.lpstrDefExt = "png";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
    return GetSaveFileName(&ofn) != 0;
}

// A packed 24-bit DIB of the picture, bottom-up, for the clipboard; 0 without memory.
HGLOBAL DibOf(const FramePicture& picture) {
    DWORD stride = (static_cast<DWORD>(picture.width) * 3 + 3) & ~DWORD{3};
    std::uint64_t size = sizeof(BITMAPINFOHEADER) + static_cast<std::uint64_t>(stride) * picture.height;
    if (size > 0xFFFFFFFFu) return 0;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<DWORD>(size));
    auto* bytes = static_cast<BYTE*>(GlobalLock(block));
    if (bytes == nullptr) {
        if (block != 0) GlobalFree(block);
        return 0;
    }
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = picture.width;
    h.biHeight = picture.height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = stride * static_cast<DWORD>(picture.height);
    std::memcpy(bytes, &h, sizeof h);
    for (int r = 0; r < picture.height; ++r) {
        const std::uint8_t* in = &picture.rgba[static_cast<std::size_t>(r) * picture.width * 4];
        BYTE* out = bytes + sizeof h + static_cast<std::size_t>(picture.height - 1 - r) * stride;
        for (int c = 0; c < picture.width; ++c, in += 4, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    GlobalUnlock(block);
    return block;
}

}  // namespace

void SaveFrame(HWND hwnd, bool drawnSize) {
    if (!g_flicLoaded) return;  // no frame shown yet
    FramePicture picture;
    int stop = 0;
    if (!ShownPicture(drawnSize, picture, stop)) {
        Refused(hwnd, "Not Enough Memory");
        return;
    }
    char file[kPathSize];
    if (!ChoosePngFile(hwnd, stop, file)) return;
    if (!WritePngFile(picture, file)) Refused(hwnd, "Cannot write the PNG file");
}

void CopyFrame(HWND hwnd) {
    if (!g_flicLoaded) return;
    FramePicture picture;
    int stop = 0;
    HGLOBAL dib = ShownPicture(false, picture, stop) ? DibOf(picture) : 0;
    if (dib == 0) {
        Refused(hwnd, "Not Enough Memory");
        return;
    }
    bool open = OpenClipboard(hwnd) != 0;
    bool copied = open && EmptyClipboard() && SetClipboardData(CF_DIB, dib) != 0;
    if (!copied) GlobalFree(dib);  // the clipboard did not take it
    if (open) CloseClipboard();
    if (!copied) Refused(hwnd, "Cannot copy the frame to the clipboard");
}

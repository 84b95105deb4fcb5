#include "gif/gif_stream.h"

#include <gif_lib.h>

namespace {

// A GIF colour map of the table; the caller frees it with GifFreeMapObject.
ColorMapObject* MapOf(const ColourTable& table) {
    ColorMapObject* map = GifMakeMapObject(static_cast<int>(table.size()), nullptr);
    if (map == nullptr) return nullptr;
    for (std::size_t i = 0; i < table.size(); ++i) {
        map->Colors[i].Red = static_cast<GifByteType>(table[i] >> 16);
        map->Colors[i].Green = static_cast<GifByteType>(table[i] >> 8);
        map->Colors[i].Blue = static_cast<GifByteType>(table[i]);
    }
    return map;
}

}  // namespace

GifStream::~GifStream() {
    if (gif_ != nullptr) {
        // An unfinished GIF: nothing more is written, the state is freed.
        gif_->UserData = nullptr;
        int error = 0;
        EGifCloseFile(gif_, &error);
    }
}

int GifStream::Write(GifFileType* gif, const std::uint8_t* bytes, int length) {
    auto* out = static_cast<ReplacedFile*>(gif->UserData);
    if (out == nullptr || length < 0) return 0;
    return out->Write(bytes, static_cast<std::size_t>(length)) ? length : 0;
}

bool GifStream::Start(int width, int height, const ColourTable& global) {
    int error = 0;
    gif_ = EGifOpen(&out_, Write, &error);
    if (gif_ == nullptr) return false;
    EGifSetGifVersion(gif_, true);
    ColorMapObject* map = MapOf(global);
    if (map == nullptr) return false;
    bool ok = EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // NETSCAPE2.0 application block: sub-block 1, loop count 0 = for ever.
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoop[] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof kApplication, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif_, sizeof kLoop, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
    return ok;
}

bool GifStream::Put(const GifImage& image) {
    if (gif_ == nullptr) return false;
    GraphicsControlBlock control{};
    control.DisposalMode = image.clearAfter ? DISPOSE_BACKGROUND : DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = image.delayCs;
    control.TransparentColor = image.transparent >= 0 ? image.transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    std::size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK) return false;
    ColorMapObject* map = !image.local.empty() ? MapOf(image.local) : nullptr;
    if (!image.local.empty() && map == nullptr) return false;
    if (map == nullptr && gif_->Image.ColorMap != nullptr) {
        // giflib overwrites the previous frame's local map without freeing it when the next
        // frame has none.
        GifFreeMapObject(gif_->Image.ColorMap);
        gif_->Image.ColorMap = nullptr;
    }
    bool ok = EGifPutImageDesc(gif_, image.left, image.top, image.width, image.height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    // giflib takes the pixels as not const but only reads them.
    auto* pixels = const_cast<GifPixelType*>(image.pixels.data());
    return ok && EGifPutLine(gif_, pixels, image.width * image.height) == GIF_OK;
}

bool GifStream::End() {
    if (gif_ == nullptr) return false;
    // Writes the trailer through Write and frees giflib's state; a stream made by EGifOpen is
    // not closed by it (the file is its owner's). A write error also fails the file's Commit.
    int error = 0;
    bool ok = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    return ok;
}

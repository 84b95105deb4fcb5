/*
 * Encodes a picture to PNG in memory with libpng's simplified interface, dropping the alpha
 * channel when no pixel needs it, and only then touches the disk.
 */
#include <png.h>

#include "export/export.h"

bool WritePngFile(const FramePicture& picture, const std::string& path) {
    // The encoder is given a bare pointer, so the buffer must hold exactly the pixels the
    // dimensions promise.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    bool opaque = picture.Opaque();
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> rgb;
    const void* pixels = picture.rgba.data();
    if (opaque) {
        rgb.resize(picture.rgba.size() / 4 * 3);
        for (std::size_t i = 0, o = 0; i < picture.rgba.size(); i += 4, o += 3) std::memcpy(&rgb[o], &picture.rgba[i], 3);
        pixels = rgb.data();
    }
    // The size first, then the bytes: the file is written in one piece.
    png_alloc_size_t size = 0;
    // A null buffer makes libpng report the size needed; row stride 0 means tightly packed rows.
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr) != 0;
    std::vector<std::uint8_t> png(ok ? size : 0);
    ok = ok && png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, nullptr) != 0;
    png_image_free(&image);
    ReplacedFile file;
    // The chain stops at the first failure, so Commit runs only after a complete write.
    return ok && file.Begin(path) && file.Write(png.data(), size) && file.Commit();
}

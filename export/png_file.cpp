#include <png.h>

#include "export/export.h"
#include "gif/replaced_file.h"

bool WritePngFile(const FramePicture& picture, const std::string& path) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() != static_cast<std::size_t>(picture.width) * picture.height * 4)
        return false;
    ReplacedFile file;
    std::FILE* out = file.Create(path);
    if (out == nullptr) return false;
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
    bool ok = png_image_write_to_stdio(&image, out, 0, pixels, 0, nullptr) != 0;
    png_image_free(&image);
    return ok && file.Commit();
}

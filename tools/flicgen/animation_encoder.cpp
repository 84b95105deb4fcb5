/*
 * Produces the frames of an animation in order, each encoded as a change from the one before.
 * EncodeNext sets the last picture and palette aside, renders the next ones, passes both to the
 * 8-bit or the hi-colour encoder and then patches the frame's header. Frame 0 is kept for the
 * whole run, because the closing ring frame and the palette effects reuse its picture.
 */
#include "tools/flicgen/animation_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/flicgen/frame_encoder.h"
#include "tools/flicgen/hicolour_chunks.h"

namespace flicgen {
namespace {

// Clamps each component to 0 ... 1 before scaling, so the result fits a byte: 0.5 becomes 32 with
// a maximum of 63 and 128 with 255.
Palette Quantize(const SceneColors& colors, int maxComponent) {
    Palette palette{};
    for (std::size_t i = 0; i < colors.size(); ++i) {
        const double rgb[3] = {colors[i].r, colors[i].g, colors[i].b};
        for (int c = 0; c < 3; ++c)
            palette[i * 3 + c] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[c], 0.0, 1.0) * maxComponent));
    }
    return palette;
}

}  // namespace

// The scene is given a length of at least 1, even when no frames are asked for.
AnimationEncoder::AnimationEncoder(const FlicOptions& options)
    : options_(options), scene_(options.width, options.height, std::max(1, options.frames), options.seed) {}

// 120 frames give 121 with the ring frame; 0 stays 0, with no ring frame.
int AnimationEncoder::FrameCount() const { return options_.frames == 0 ? 0 : options_.frames + 1; }

// Frame 0 and the ring frame are never black: with blackEvery 3 and 9 frames, only 3 and 6 are.
bool AnimationEncoder::IsBlack(int t) const {
    return options_.blackEvery > 0 && t > 0 && t < options_.frames && t % options_.blackEvery == 0;
}

void AnimationEncoder::Render(int t) {
    if (t == options_.frames) {  // the ring frame leads back to frame 0
        picture_ = first_;
        palette_ = firstPalette_;
        return;
    }
    // Effect frames repeat frame 0's picture, so only the palette differs from frame to frame.
    if (options_.paletteEffect != PaletteEffect::None && t > 0) {
        picture_ = first_;
        palette_ = EffectPalette(t);
        return;
    }
    if (IsBlack(t))
        picture_.assign(static_cast<std::size_t>(options_.width) * options_.height, 0);
    else
        scene_.Draw(t, picture_);
    palette_ = Quantize(scene_.Colors(t, !HiColourVariant(options_.variant)), FliFamily(options_.variant) ? 63 : 255);
}

Palette AnimationEncoder::EffectPalette(int t) const {
    const int maxComponent = FliFamily(options_.variant) ? 63 : 255;
    if (options_.paletteEffect == PaletteEffect::Cycle) return Quantize(scene_.Colors(t), maxComponent);
    // Fade: a cosine from full brightness at frame 0 to black half way through and back, so the
    // ring frame's colours are frame 0's.
    const double level = std::abs(std::cos(std::numbers::pi * t / std::max(1, options_.frames)));
    // Scales frame 0's colours. With 120 frames the level is about 0.71 at frame 30, 0 at 60 and 1
    // again at 120.
    SceneColors colors = scene_.Colors(0);
    for (Rgb& c : colors) c = {c.r * level, c.g * level, c.b * level};
    return Quantize(colors, maxComponent);
}

// Call only while Done() is false. The returned reference is to frame_, which the next call
// overwrites.
const Bytes& AnimationEncoder::EncodeNext() {
    const int t = next_++;
    // Must come before Render. The swap saves a copy, and picture_ holds an older frame until
    // Render replaces it.
    previous_.swap(picture_);
    previousPalette_ = palette_;
    Render(t);
    const int w = options_.width, h = options_.height;
    if (t == 0) {
        first_ = picture_;
        firstPalette_ = palette_;
    }
    if (HiColourVariant(options_.variant)) {
        EncodeHiColour(t);
    } else if (t == 0) {
        frame_ = EncodeFirstFrame(options_.variant, {picture_, palette_}, w, h);
    } else {
        frame_ = EncodeNextFrame(options_.variant, {previous_, previousPalette_}, {picture_, palette_}, IsBlack(t),
                                 w, h);
    }
    MarkFrame(t);
    return frame_;
}

int AnimationEncoder::PixelDepth() const {
    return options_.variant == FlicVariant::Dta ? options_.depth : 15;  // FLX: 15 bits in a "16"
}

void AnimationEncoder::EncodeHiColour(int t) {
    const int depth = PixelDepth();
    // The stored pixels are swapped in step with the indices, so hiPrevious_ holds the preceding
    // frame as the file has it.
    hiPrevious_.swap(hiPicture_);
    hiPicture_.resize(picture_.size());
    for (std::size_t i = 0; i < picture_.size(); ++i) {
        const std::uint8_t* c = &palette_[3 * static_cast<std::size_t>(picture_[i])];
        hiPicture_[i] = HiColourValue(depth, c[0], c[1], c[2]);
    }
    // Frame 0 has no predecessor and passes an empty picture instead.
    const HiColourPixels before = t == 0 ? HiColourPixels{} : HiColourPixels(hiPrevious_);
    frame_ = EncodeHiColourFrame(options_.variant, before, hiPicture_, IsBlack(t), options_.width, options_.height,
                                 depth == 24 ? 3 : 2);
}

// The frame's own period, and in 12-byte-header files the other frame type on odd frames.
void AnimationEncoder::MarkFrame(int t) {
    if (options_.variant == FlicVariant::Fli12 && t % 2 == 1) Patch16(frame_, 4, kOtherFrameType);
    // The delays repeat: with two of them, frame 5 takes the second.
    if (!options_.frameDelays.empty())
        Patch16(frame_, 8, options_.frameDelays[static_cast<std::size_t>(t) % options_.frameDelays.size()]);
}

std::array<std::uint8_t, 768> AnimationEncoder::PlayerPalette() const {
    if (options_.variant == FlicVariant::Flc) return palette_;
    std::array<std::uint8_t, 768> scaled;
    // Sends each colour through the stored pixel format and back, so the palette shows the
    // precision lost there.
    if (HiColourVariant(options_.variant)) {
        for (std::size_t i = 0; i < 256; ++i) {
            const std::uint8_t* c = &palette_[3 * i];
            std::array<std::uint8_t, 3> shown = ShownColour(PixelDepth(), HiColourValue(PixelDepth(), c[0], c[1], c[2]));
            std::copy(shown.begin(), shown.end(), scaled.begin() + static_cast<long>(3 * i));
        }
        return scaled;
    }
    // The player widens 6-bit components by this double and keeps the low 8 bits.
    for (std::size_t i = 0; i < scaled.size(); ++i)
        scaled[i] = static_cast<std::uint8_t>(static_cast<int>(palette_[i] * 4.0476190476190474) & 0xFF);
    // The cast drops the fraction: a stored 32 gives 129.52 and becomes 129.
    return scaled;
}

}  // namespace flicgen

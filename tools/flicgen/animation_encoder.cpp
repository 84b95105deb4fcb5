#include "tools/flicgen/animation_encoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/flicgen/frame_encoder.h"

namespace flicgen {
namespace {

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

AnimationEncoder::AnimationEncoder(const FlicOptions& options)
    : options_(options), scene_(options.width, options.height, std::max(1, options.frames), options.seed) {}

int AnimationEncoder::FrameCount() const { return options_.frames == 0 ? 0 : options_.frames + 1; }

bool AnimationEncoder::IsBlack(int t) const {
    return options_.blackEvery > 0 && t > 0 && t < options_.frames && t % options_.blackEvery == 0;
}

void AnimationEncoder::Render(int t) {
    if (t == options_.frames) {  // the ring frame leads back to frame 0
        picture_ = first_;
        palette_ = firstPalette_;
        return;
    }
    if (options_.paletteEffect != PaletteEffect::None && t > 0) {
        picture_ = first_;
        palette_ = EffectPalette(t);
        return;
    }
    if (IsBlack(t))
        picture_.assign(static_cast<std::size_t>(options_.width) * options_.height, 0);
    else
        scene_.Draw(t, picture_);
    palette_ = Quantize(scene_.Colors(t), options_.variant == FlicVariant::Fli ? 63 : 255);
}

Palette AnimationEncoder::EffectPalette(int t) const {
    const int maxComponent = options_.variant == FlicVariant::Fli ? 63 : 255;
    if (options_.paletteEffect == PaletteEffect::Cycle) return Quantize(scene_.Colors(t), maxComponent);
    // Fade: a cosine from full brightness at frame 0 to black half way through and back, so the
    // ring frame's colours are frame 0's.
    const double level = std::abs(std::cos(std::numbers::pi * t / std::max(1, options_.frames)));
    SceneColors colors = scene_.Colors(0);
    for (Rgb& c : colors) c = {c.r * level, c.g * level, c.b * level};
    return Quantize(colors, maxComponent);
}

const Bytes& AnimationEncoder::EncodeNext() {
    const int t = next_++;
    previous_.swap(picture_);
    previousPalette_ = palette_;
    Render(t);
    const int w = options_.width, h = options_.height;
    if (t == 0) {
        first_ = picture_;
        firstPalette_ = palette_;
        frame_ = EncodeFirstFrame(options_.variant, {picture_, palette_}, w, h);
    } else {
        frame_ = EncodeNextFrame(options_.variant, {previous_, previousPalette_}, {picture_, palette_}, IsBlack(t),
                                 w, h);
    }
    return frame_;
}

std::array<std::uint8_t, 768> AnimationEncoder::PlayerPalette() const {
    if (options_.variant == FlicVariant::Flc) return palette_;
    std::array<std::uint8_t, 768> scaled;
    // The player widens 6-bit components by this double and keeps the low 8 bits.
    for (std::size_t i = 0; i < scaled.size(); ++i)
        scaled[i] = static_cast<std::uint8_t>(static_cast<int>(palette_[i] * 4.0476190476190474) & 0xFF);
    return scaled;
}

}  // namespace flicgen

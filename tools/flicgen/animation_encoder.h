// The frames of one animation, encoded one after another.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/flicgen/chunk_encoders.h"
#include "tools/flicgen/flic_writer.h"
#include "tools/flicgen/scene.h"

namespace flicgen {

class AnimationEncoder {
public:
    explicit AnimationEncoder(const FlicOptions& options);  // options valid

    int FrameCount() const;  // frames + the ring frame, or 0
    bool Done() const { return next_ >= FrameCount(); }
    // Encodes the next frame; Picture() and PlayerPalette() then describe it.
    const Bytes& EncodeNext();

    const std::vector<std::uint8_t>& Picture() const { return picture_; }
    std::array<std::uint8_t, 768> PlayerPalette() const;

private:
    bool IsBlack(int t) const;
    int PixelDepth() const;  // hi-colour variants: 15, 16 or 24
    void EncodeHiColour(int t);
    void MarkFrame(int t);
    void Render(int t);
    Palette EffectPalette(int t) const;  // the colours of frame t > 0 of a palette effect

    FlicOptions options_;
    Scene scene_;
    int next_ = 0;
    std::vector<std::uint8_t> picture_, previous_, first_;
    Palette palette_{}, previousPalette_{}, firstPalette_{};
    Bytes frame_;
    std::vector<std::uint32_t> hiPicture_, hiPrevious_;  // hi-colour variants: the pixels as stored
};

}  // namespace flicgen

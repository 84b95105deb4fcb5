// The procedural animation: a colour-cycled backdrop, a scrolling band and shaded balls on
// closed paths. Everything is periodic in the frame count, so frame `frames` equals frame 0 and
// the last frame flows into the first.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace flicgen {

struct Rgb {
    double r, g, b;  // 0 ... 1
};

using SceneColors = std::array<Rgb, 256>;

class Scene {
public:
    // frames >= 1; the same seed gives the same animation.
    Scene(int width, int height, int frames, std::uint32_t seed);

    // Colour indices of frame t, width x height, top line first.
    void Draw(int t, std::vector<std::uint8_t>& picture) const;
    // Without `cycling` the backdrop shows the same colours in every frame (its indices still
    // move, its colours follow them) and only the balls and the band move: hi-colour files have
    // no palette to cycle.
    SceneColors Colors(int t, bool cycling = true) const;

private:
    struct Ball {
        double radius;
        int freqX, freqY;
        double phaseX, phaseY;
    };

    int BackdropShift(int t) const;  // how far the backdrop's indices are moved in frame t
    int CycleStep(int t) const;
    void DrawBand(int t, std::vector<std::uint8_t>& picture) const;
    void DrawBall(int t, int index, std::vector<std::uint8_t>& picture) const;

    int width_, height_, frames_;
    std::vector<std::uint8_t> backdrop_;  // 0 ... 126 per pixel, fixed for the whole animation
    std::vector<Ball> balls_;
    int swapInterval_;
    int bandTop_, bandHeight_, bandShift_;
};

}  // namespace flicgen

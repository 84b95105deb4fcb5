/*
 * Computes any frame of the animation from its number alone, as 8-bit indices and the 256 colours
 * they select. The constructor takes all random values from the seed and fixes the backdrop, the
 * band and the balls' paths; Draw and Colors only read them, so frames can be asked for in any
 * order. Draw lays down the backdrop, then the band, then the balls, each covering what is below.
 * A picture needs the Colors of the same t, because both apply BackdropShift and the two shifts
 * cancel on screen.
 */
#include "tools/flicgen/scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace flicgen {
namespace {

// Palette layout: 0 black, then the cycled backdrop ramp, the band's colours, the balls' shades.
constexpr int kBackdropFirst = 1;
// The ramp takes entries 1 to 127, the band 128 to 191 and the four balls 16 each from 192, which
// fills the palette exactly up to 255.
constexpr int kBackdropEntries = 127;
constexpr int kBandFirst = 128;
constexpr int kBandPeriod = 64;  // pixels, one palette entry each
constexpr int kBallFirst = 192;
constexpr int kBallShades = 16;
constexpr int kBalls = 4;
// Moving the backdrop's indices by half the ramp, and the ramp's colours with them, changes
// nearly every pixel of the frame while the picture looks the same.
constexpr int kSwapShift = 64;

constexpr double kTau = 2 * std::numbers::pi;
constexpr Rgb kBallColors[kBalls] = {{1.0, 0.42, 0.34}, {0.33, 0.88, 0.62}, {0.38, 0.62, 1.0}, {1.0, 0.84, 0.32}};
constexpr Rgb kBandColor = {1.0, 0.70, 0.28};

class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        // The state moves on by an odd constant, wrapping at 64 bits, and only the copy in z is
        // mixed, so the mixing never feeds back into the sequence.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and divides by 2^53; a double holds that many exactly, so the result
    // cannot round up to 1.
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }  // [0, 1)

private:
    std::uint64_t state_;
};

double Fraction(double v) { return v - std::floor(v); }

// Each channel is a cosine with period 1 in u, so the end of the ramp meets its start and cycling
// shows no seam.
Rgb BackdropColor(double u) {
    auto wave = [u](double base, double amplitude, double phase) {
        return base + amplitude * std::cos(kTau * (u + phase));
    };
    return {wave(0.17, 0.10, 0.55), wave(0.20, 0.09, 0.25), wave(0.36, 0.13, 0.00)};
}

// The base colour brightens with the shade, and from shade 12 up (v = 0.78125) gloss adds to what
// each channel lacks, pulling it towards white. The sum can pass 1, hence the cap.
Rgb BallShade(const Rgb& base, int shade, double brightness) {
    const double v = (shade + 0.5) / kBallShades;
    const double gloss = std::pow(std::max(0.0, (v - 0.78) / 0.22), 2) * 0.85;
    auto channel = [&](double c) { return std::min(1.0, (c * (0.24 + 0.76 * v) + (1 - c) * gloss) * brightness); };
    return {channel(base.r), channel(base.g), channel(base.b)};
}

}  // namespace

Scene::Scene(int width, int height, int frames, std::uint32_t seed)
    : width_(width), height_(height), frames_(frames), backdrop_(static_cast<std::size_t>(width) * height) {
    // Each value depends on the draws before it, so adding or reordering draws changes the
    // animation that a seed gives.
    SplitMix random(seed * 0x100000001B3ull + 0x5A17);
    const double phaseA = random.Unit() * kTau;
    const double phaseB = random.Unit() * kTau;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
            const double u = 0.9 * fx + 0.6 * fy + 0.07 * std::sin(kTau * (1.5 * fx + 0.7 * fy) + phaseA) +
                             0.05 * std::sin(kTau * 2.3 * fy + phaseB);
            // For a tiny negative u, Fraction can round to exactly 1, which would give index 127;
            // the remainder turns it into 0 and keeps the range at 0 to 126.
            backdrop_[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(static_cast<int>(Fraction(u) * kBackdropEntries) % kBackdropEntries);
        }
    }
    const double shortSide = std::min(width, height);
    for (int i = 0; i < kBalls; ++i) {
        Ball ball;
        // 9 to 14 percent of the shorter side, and at least 1 because DrawBall divides by the
        // radius.
        ball.radius = std::max(1.0, shortSide * (0.09 + 0.05 * random.Unit()));
        // Whole-number frequencies bring each ball back to its start after the last frame.
        ball.freqX = 1;
        ball.freqY = 1 + static_cast<int>(random.Next() % 2);
        ball.phaseX = random.Unit() * kTau;
        ball.phaseY = random.Unit() * kTau;
        balls_.push_back(ball);
    }
    // With 60 frames this is 20 to 30, so the indices jump two or three times within a loop. The
    // minimum of 12 keeps the divisor above zero, and loops of 12 frames or fewer never jump.
    swapInterval_ = std::max(12, frames / 3 + static_cast<int>(random.Next() % (frames / 6 + 1)));
    // The limits keep the band inside the picture with at least one line, even at height 1, where
    // the rounded top would be 1 and becomes 0.
    bandTop_ = std::min(height - 1, static_cast<int>(std::lround(height * 0.66)));
    bandHeight_ = std::min(height - bandTop_, std::max(1, height / 8));
    // A whole number of pattern periods per loop, about two pixels a frame.
    bandShift_ = kBandPeriod * std::max(1, static_cast<int>(std::lround(2.0 * frames / kBandPeriod)));
}

// Multiplies before taking the remainder: successive intervals give shifts of 0, 64, 1 (128 % 127)
// and 65.
int Scene::BackdropShift(int t) const { return kSwapShift * ((t % frames_) / swapInterval_) % kBackdropEntries; }

// One full turn of the ramp per loop; with 60 frames, frame 1 is at step 2 and frame 59 at step
// 124.
int Scene::CycleStep(int t) const { return (t % frames_) * kBackdropEntries / frames_; }

void Scene::Draw(int t, std::vector<std::uint8_t>& picture) const {
    picture.resize(backdrop_.size());
    std::array<std::uint8_t, kBackdropEntries> shifted;
    // The shift is worked out once per index, so each pixel costs only a table lookup.
    for (int i = 0; i < kBackdropEntries; ++i)
        shifted[i] = static_cast<std::uint8_t>(kBackdropFirst + (i + BackdropShift(t)) % kBackdropEntries);
    std::transform(backdrop_.begin(), backdrop_.end(), picture.begin(), [&](std::uint8_t g) { return shifted[g]; });
    DrawBand(t, picture);
    for (int i = 0; i < kBalls; ++i) DrawBall(t, i, picture);
}

void Scene::DrawBand(int t, std::vector<std::uint8_t>& picture) const {
    // With 60 frames bandShift_ is 128, so the offset goes 0, 2, 4 and reaches 125 in frame 59;
    // the next step, 128, is a whole number of periods and looks like 0. The wide product avoids
    // overflow.
    const int offset = static_cast<int>(static_cast<long long>(t % frames_) * bandShift_ / frames_);
    const int centre = bandTop_ + bandHeight_ / 2;
    for (int y = bandTop_; y < bandTop_ + bandHeight_; ++y) {
        std::uint8_t* row = picture.data() + static_cast<std::size_t>(y) * width_;
        const int chevron = 2 * std::abs(y - centre);
        // The offset stays below bandShift_, so adding bandShift_ keeps the sum from going
        // negative, where % would give a negative remainder. Being a multiple of the period, it
        // does not alter the pattern.
        for (int x = 0; x < width_; ++x)
            row[x] = static_cast<std::uint8_t>(kBandFirst + (x - offset + chevron + bandShift_) % kBandPeriod);
    }
}

void Scene::DrawBall(int t, int index, std::vector<std::uint8_t>& picture) const {
    const Ball& ball = balls_[index];
    const double phase = kTau * (t % frames_) / frames_;
    const double r = ball.radius;
    // The swing is a share of the room left beside the ball, so a ball that fits never crosses the
    // edge; one too wide for the picture stays centred.
    const double cx = width_ / 2.0 + std::max(0.0, width_ / 2.0 - r) * 0.88 * std::sin(ball.freqX * phase + ball.phaseX);
    const double cy = height_ / 2.0 + std::max(0.0, height_ / 2.0 - r) * 0.85 * std::sin(ball.freqY * phase + ball.phaseY);
    const double lightX = cx - 0.35 * r, lightY = cy - 0.4 * r;
    const int top = std::max(0, static_cast<int>(cy - r)), bottom = std::min(height_ - 1, static_cast<int>(cy + r));
    const int left = std::max(0, static_cast<int>(cx - r)), right = std::min(width_ - 1, static_cast<int>(cx + r));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (std::hypot(px - cx, py - cy) > r) continue;
            // Light is 1 at a point up and left of the centre, which would give shade 16 and is
            // clamped to 15. The rim farthest from it, about 1.53 r away, falls just below zero
            // and gets shade 0.
            const double light = 1.0 - std::hypot(px - lightX, py - lightY) / (1.45 * r);
            const int shade = std::clamp(static_cast<int>(light * kBallShades), 0, kBallShades - 1);
            picture[static_cast<std::size_t>(y) * width_ + x] =
                static_cast<std::uint8_t>(kBallFirst + index * kBallShades + shade);
        }
    }
}

SceneColors Scene::Colors(int t, bool cycling) const {
    SceneColors colors{};
    const int rotation = (cycling ? CycleStep(t) : 0) + BackdropShift(t);
    for (int i = 0; i < kBackdropEntries; ++i) {
        // The rotation can exceed i, so the remainder is made positive. With a shift of 64 and no
        // cycling, backdrop value 10 is drawn as entry 75, and that entry looks up ramp position
        // 74 - 64 = 10 again.
        const int ramp = ((i - rotation) % kBackdropEntries + kBackdropEntries) % kBackdropEntries;
        colors[kBackdropFirst + i] = BackdropColor(static_cast<double>(ramp) / kBackdropEntries);
    }
    for (int s = 0; s < kBandPeriod; ++s) {
        const double v = 0.35 + 0.65 * (0.5 + 0.5 * std::cos(kTau * s / kBandPeriod));
        colors[kBandFirst + s] = {kBandColor.r * v, kBandColor.g * v, kBandColor.b * v};
    }
    // Two whole pulses per loop, between 0.8 and 1, so the last frame joins the first. Only the
    // first ball uses them.
    const double pulse = cycling ? 0.8 + 0.2 * (0.5 + 0.5 * std::cos(2 * kTau * (t % frames_) / frames_)) : 1.0;
    for (int b = 0; b < kBalls; ++b)
        for (int s = 0; s < kBallShades; ++s)
            colors[kBallFirst + b * kBallShades + s] = BallShade(kBallColors[b], s, b == 0 ? pulse : 1.0);
    return colors;
}

}  // namespace flicgen

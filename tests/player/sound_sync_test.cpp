// Files with their own sound on the headless backend's virtual clock: the recording device
// tells which sample played when, the frame tap which frame showed when. Expected ticks are
// worked out by hand from the chunk sizes; the expected samples are the ones flicgen wrote.
#include <gtest/gtest.h>

#include <cmath>

#include "flic/diagnostics.h"
#include "platform/headless/headless_backend.h"
#include "player/flic_player.h"
#include "tests/support/flic_builder.h"
#include "tests/support/shown_frame.h"
#include "tests/support/test_window.h"
#include "tools/flicgen/flic_writer.h"

namespace {

using test::Shown;

constexpr DWORD kStart = 1000;
constexpr double kMsPerSample = 1000.0 / 22050;

// A frame and when its sound starts, worked out from the samples before it.
struct Due {
    int frame;
    double ms;
};

// The frames shown, each within a ms of its due time: the clock counts whole ms.
void ExpectShown(const std::vector<Shown>& shown, const std::vector<Due>& due) {
    ASSERT_EQ(shown.size(), due.size()) << ::testing::PrintToString(shown);
    for (std::size_t i = 0; i < due.size(); ++i) {
        EXPECT_EQ(shown[i].frame, due[i].frame) << "shown " << i;
        EXPECT_LE(std::fabs(shown[i].tick - due[i].ms), 1.0) << "frame " << due[i].frame << " shown at " << shown[i].tick;
    }
}

class SoundSync : public ::testing::Test {
protected:
    void SetUp() override {
        backend().Reset();
        backend().SetTickCount(kStart);
        hwnd = test::MakeTestWindow("SoundSyncTest", DefWindowProc, 200, 150);
        ASSERT_NE(hwnd, 0);
        g_stopRequest = g_paused = g_playOnce = g_rateShift = g_muted = 0;
        g_volume = 100;
        g_seekTo = -1;
        SetFrameTap(&SoundSync::Note, this);
    }
    void TearDown() override {
        SetFrameTap(nullptr, nullptr);
        DestroyWindow(hwnd);
        if (g_hFrameDib != 0) GlobalFree(g_hFrameDib);
        g_hFrameDib = 0;
        g_rateShift = g_muted = 0;
        g_volume = 100;
        backend().Reset();
    }
    static headless::HeadlessBackend& backend() { return headless::DefaultBackend(); }
    static const headless::SoundRecording& sound() { return backend().sound; }
    static void Note(void* self, std::int16_t frame) {
        static_cast<SoundSync*>(self)->shown.push_back({frame, GetTickCount()});
    }

    // `frames` frames and the ring frame, an audio chunk before each frame but the ring; the
    // header's speed says 1/70 s, which such files get wrong.
    std::string File(flicgen::FlicVariant variant, int frames, std::uint32_t speed) {
        flicgen::FlicOptions options;
        options.variant = variant;
        options.width = 16;
        options.height = 8;
        options.frames = frames;
        options.speed = speed;
        options.audioChunks = true;
        flic = flicgen::GenerateFlic(options);
        flic.file[16] = 1;
        flic.file[17] = flic.file[18] = flic.file[19] = 0;
        return test::WriteTemp("sound.flc", flic.file);
    }
    // The track as it loops: `bytes` samples from sample `from` on.
    test::Bytes Looped(std::size_t from, std::size_t bytes) const {
        test::Bytes out;
        for (std::size_t i = 0; i < bytes; ++i) out.push_back(flic.audio[(from + i) % flic.audio.size()]);
        return out;
    }
    test::Bytes PlayedSince(std::size_t index) const {
        return test::Bytes(sound().played.begin() + static_cast<long>(index), sound().played.end());
    }
    void At(DWORD tick, std::function<void()> action) { backend().At(tick, std::move(action)); }
    void Play(const std::string& path, DWORD stopAt) {
        At(stopAt, [] { g_stopRequest = 1; });
        PlayFlic(hwnd, path.c_str());
    }

    HWND hwnd = 0;
    flicgen::GeneratedFlic flic;
    std::vector<Shown> shown;
};

TEST_F(SoundSync, EachFrameShowsAsItsSoundStartsAndTheLoopHasNoSeam) {
    // 2205 samples at 22050 Hz: 100 ms a frame, as the header (1/70 s) does not say.
    std::string path = File(flicgen::FlicVariant::Flc, 3, 100);
    Play(path, kStart + 950);
    const std::vector<Shown> expected = {
        {0, 1000}, {1, 1100}, {2, 1200}, {3, 1300},  // the ring frame with frame 0's sound again
        {4, 1300},                                   // the quiet read past it
        {1, 1400}, {2, 1500}, {3, 1600}, {4, 1600}, {1, 1700}, {2, 1800}, {3, 1900}, {4, 1900},
    };
    EXPECT_EQ(shown, expected);
    // The samples in order, looped, with no gap or repeat, from the start to the stop.
    EXPECT_EQ(sound().played, Looped(0, 950 * 22050 / 1000));
    for (std::size_t i = 1; i < sound().pieces.size(); ++i) {
        const headless::PlayedPiece& a = sound().pieces[i - 1];
        ASSERT_NEAR(a.startMs + a.bytes * 1000.0 / 22050, sound().pieces[i].startMs, 1e-6) << "piece " << i;
    }
    EXPECT_EQ(sound().open, 0);  // closed when playback ended
    EXPECT_EQ(sound().opened, 1);
}

TEST_F(SoundSync, NoDriftOverTenMinutesOfLooping) {
    // FLI speed 4: 1260 samples, 57.142857 ms a frame, where a period in whole ms (57) would
    // drift by 1.5 s over ten minutes. 5 frames and the ring: 5 x 1260 samples a pass.
    std::string path = File(flicgen::FlicVariant::Fli, 5, 4);
    Play(path, kStart + 600'000);
    ASSERT_GT(shown.size(), 10'000u);
    // Frame k of pass p (the ring frame counting as frame 5) starts at sample (5p + k) x 1260.
    int pass = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        int frame = shown[i].frame;
        if (frame == 6) continue;  // the read past the ring frame
        if (i > 0 && frame == 1 && shown[i - 1].frame == 6) ++pass;
        double due = kStart + (5.0 * pass + frame) * 1260 * 1000 / 22050;
        ASSERT_LE(std::fabs(shown[i].tick - due), 1.0) << "frame " << frame << " of pass " << pass;
    }
    EXPECT_GE(pass, 2000);
}

TEST_F(SoundSync, PauseHoldsTheSoundAndRunGoesOnFromTheSampleItStoppedAt) {
    std::string path = File(flicgen::FlicVariant::Flc, 4, 100);
    At(1250, [] { g_paused = 1; });
    At(3250, [] { g_paused = 0; });
    Play(path, 3500);
    // Nothing plays from 1250 to 3250, and the sound goes on where it stopped.
    std::size_t atPause = 250 * 22050 / 1000;  // 5512 samples heard
    EXPECT_EQ(sound().played, Looped(0, 2 * atPause));
    EXPECT_LT(sound().TimeOfPlayed(atPause - 1), 1250);
    EXPECT_NEAR(sound().TimeOfPlayed(atPause), 3250, 1.0);
    // Frame 3 starts at sample 6615: 1103 samples after the pause's.
    double resumed = 3250 - atPause * kMsPerSample;
    ExpectShown(shown, {{0, 1000}, {1, 1100}, {2, 1200}, {3, resumed + 300}, {4, resumed + 400}, {5, resumed + 400}});
}

TEST_F(SoundSync, StopEndsPlaybackWithinTwoPeriodsNotAtTheNextPassesSound) {
    // 40 frames of 100 ms: the next pass's sound is 2.8 s after the stop.
    std::string path = File(flicgen::FlicVariant::Flc, 40, 100);
    Play(path, 2250);
    EXPECT_LE(GetTickCount(), 2250u + 200u);
    EXPECT_EQ(shown.back().frame, 13);
    EXPECT_EQ(sound().open, 0);
}

TEST_F(SoundSync, StepsAndSeeksSilenceItAndPlayingOnStartsAtTheShownFramesSample) {
    std::string path = File(flicgen::FlicVariant::Flc, 6, 100);
    At(1150, [] { g_seekTo = 4; });  // a seek while playing
    At(1420, [] { g_paused = 1; });
    At(1500, [] { g_seekTo = 2; });  // a step while paused
    At(1700, [] { g_paused = 0; });
    Play(path, 1900);
    // From 1150 the sound is that of frame 4 (sample 4 x 2205) on, at once.
    std::size_t beforeSeek = 150 * 22050 / 1000;
    test::Bytes expected = Looped(0, beforeSeek);
    std::size_t toPause = (1420 - 1150) * 22050 / 1000;
    test::Bytes fromFour = Looped(4 * 2205, toPause);
    expected.insert(expected.end(), fromFour.begin(), fromFour.end());
    test::Bytes fromTwo = Looped(2 * 2205, (1900 - 1700) * 22050 / 1000);
    expected.insert(expected.end(), fromTwo.begin(), fromTwo.end());
    EXPECT_EQ(sound().played, expected);
    EXPECT_NEAR(sound().TimeOfPlayed(beforeSeek), 1150, 1.0);
    EXPECT_NEAR(sound().TimeOfPlayed(beforeSeek + toPause), 1700, 1.0);
    // Each frame one frame's sound after the one a seek showed (which the frame tap does not
    // see): 5 and the ring frame after 4, 3 and 4 after the step to 2.
    const std::vector<Shown> frames = {{0, 1000}, {1, 1100}, {5, 1250}, {6, 1350}, {7, 1350}, {3, 1800}, {4, 1900}};
    EXPECT_EQ(shown, frames);
}

TEST_F(SoundSync, OtherRatesAreSilentAndFollowTheRateThenOneXPlaysAgain) {
    std::string path = File(flicgen::FlicVariant::Flc, 8, 100);
    At(1150, [] { g_rateShift = 1; });  // 2x from the next frame on
    At(1520, [] { g_rateShift = 0; });
    Play(path, 1800);
    std::size_t before = 150 * 22050 / 1000;
    test::Bytes expected = Looped(0, before);
    // Back at 1x with the ring frame on screen (frame 0's picture), the sound starts at its
    // sample: frame 0's sound again, and frame 1 comes with its own.
    test::Bytes again = Looped(0, (1800 - 1520) * 22050 / 1000);
    expected.insert(expected.end(), again.begin(), again.end());
    EXPECT_EQ(sound().played, expected);
    EXPECT_NEAR(sound().TimeOfPlayed(before), 1520, 1.0);
    // 2x from the wait under way at 1150: a period of 50 ms from there.
    const std::vector<Shown> frames = {{0, 1000}, {1, 1100}, {2, 1200}, {3, 1250}, {4, 1300}, {5, 1350}, {6, 1400},
                                       {7, 1450}, {8, 1500}, {9, 1500}, {1, 1620}, {2, 1720},
                                       {3, 1820}};  // the wait under way at the stop runs out in silence
    EXPECT_EQ(shown, frames);
}

TEST_F(SoundSync, MuteAndVolumeKeepThePace) {
    std::string path = File(flicgen::FlicVariant::Flc, 5, 100);
    At(1150, [] { g_muted = 1; });
    At(1250, [] { g_muted = 0; g_volume = 40; });
    Play(path, 1400);
    ASSERT_FALSE(sound().pieces.empty());
    for (const headless::PlayedPiece& p : sound().pieces) {
        // A piece that began in the ms before a change is cut where it took effect.
        double expected = p.startMs < 1149.5 ? 1.0 : p.startMs < 1249.5 ? 0.0 : 0.4;
        EXPECT_NEAR(p.volume, expected, 0.001) << "at " << p.startMs;
    }
    EXPECT_EQ(sound().played, Looped(0, 400 * 22050 / 1000));
    const std::vector<Shown> frames = {{0, 1000}, {1, 1100}, {2, 1200}, {3, 1300}, {4, 1400}};
    EXPECT_EQ(shown, frames);
}

TEST_F(SoundSync, WithoutASoundDeviceTheFramesKeepTheSamePace) {
    backend().soundDevice = false;
    std::string path = File(flicgen::FlicVariant::Fli, 5, 4);  // 57.142857 ms a frame
    At(1100, [] { g_paused = 1; });
    At(1600, [] { g_paused = 0; });
    Play(path, 1800);
    // 1260 samples a frame; the pause holds the count at 100 ms of sound (2205 samples).
    double resumed = 1600 - 2205 * kMsPerSample;
    ExpectShown(shown, {{0, 1000},
                        {1, 1000 + 1260 * kMsPerSample},
                        {2, resumed + 2 * 1260 * kMsPerSample},
                        {3, resumed + 3 * 1260 * kMsPerSample},
                        {4, resumed + 4 * 1260 * kMsPerSample},
                        {5, resumed + 5 * 1260 * kMsPerSample},
                        {6, resumed + 5 * 1260 * kMsPerSample}});
    EXPECT_EQ(sound().opened, 0);
}

TEST_F(SoundSync, FilesWithoutSoundOpenNoDevice) {
    flicgen::FlicOptions options;
    options.width = 8;
    options.height = 8;
    options.frames = 3;
    std::string path = test::WriteTemp("plain.flc", flicgen::GenerateFlic(options).file);
    Play(path, 1300);
    EXPECT_EQ(sound().opened, 0);
    // As the period alone times them: the ring frame at once, frame 1 again a period later.
    const std::vector<Shown> frames = {{0, 1000}, {1, 1070}, {2, 1140}, {3, 1140}, {1, 1210}, {2, 1280}, {3, 1350}};
    EXPECT_EQ(shown, frames);
}

}  // namespace

// Mute (m) and the volume keys (9, 0) on a file with its own sound, as the recording device
// heard them, and the Mute setting.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"
#include "tools/flicgen/flic_writer.h"

namespace {

using shelltest::ShellTest;

// Writes a generated FLC with audio chunks into the working directory, plays it through WinMain
// while keys arrive at set ticks, and reads the volume back from the pieces the headless sound
// device recorded. The recording is examined only after RunWinMain has returned, so one run can be
// sampled at many moments.
class SoundKeysTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        flicgen::FlicOptions options;
        options.width = 16;
        options.height = 8;
        options.frames = 20;
        options.speed = 100;
        options.audioChunks = true;
        flicgen::GeneratedFlic flic = flicgen::GenerateFlic(options);
        std::FILE* out = std::fopen((WorkDir() / "sound.flc").c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fwrite(flic.file.data(), 1, flic.file.size(), out);
        std::fclose(out);
    }
    void TearDown() override {
        // These globals outlive a run, so a muted or quieter state would otherwise carry over into
        // the next test.
        g_muted = g_muteChosen = 0;
        g_volume = 100;
        ShellTest::TearDown();
    }
    void KeyAt(DWORD tick, int key) {
        backend().At(tick, [key] {
            platform::input::KeyDown(g_hwndMain, key, {});
            platform::input::KeyUp(g_hwndMain, key, {});
        });
    }
    // The volume heard at `ms`, from the pieces the device played.
    double VolumeAt(double ms) const {
        // A piece lasts bytes * 1000 / 22050 ms, one byte to a sample: 2205 bytes are 100 ms. The
        // end is exclusive, so a moment on a boundary belongs to the later piece. Where nothing
        // played the result is -1, which matches no expected volume.
        for (const headless::PlayedPiece& p : backend().sound.pieces)
            if (p.startMs <= ms && ms < p.startMs + p.bytes * 1000.0 / 22050) return p.volume;
        return -1;
    }
};

// M mutes at 1150 and unmutes at 1250, two presses of 9 go from 1.0 to 0.8, and one 0 gives 0.9.
// Of the ten further presses the first reaches 1.0 and the rest must not go beyond it. Each sample
// is taken at least 30 ms after the key it checks.
TEST_F(SoundKeysTest, MuteAndVolumeKeysChangeWhatIsHeardAndMuteIsSavedOnceSwitched) {
    WriteIni("[Attributes]\nTop=0\n");
    KeyAt(1150, 'M');
    KeyAt(1250, 'M');
    KeyAt(1300, '9');
    KeyAt(1320, '9');
    KeyAt(1400, '0');
    for (DWORD t = 1500; t < 1600; t += 10) KeyAt(t, '0');  // no louder than full
    CloseAt(1700);
    RunWinMain("sound.flc");
    const std::pair<double, double> heard[] = {{1100, 1.0}, {1200, 0.0}, {1280, 1.0}, {1350, 0.8},
                                               {1450, 0.9}, {1650, 1.0}};
    for (auto [ms, volume] : heard) EXPECT_NEAR(VolumeAt(ms), volume, 0.001) << "at " << ms;
    // Mute is off again at the close but is still written, because it was switched during the run.
    EXPECT_NE(ReadIni().find("Mute=0\n"), std::string::npos) << ReadIni();

    ForgetRun();
    // The clock goes back to 1000 so that the ticks of the second run count from the same start as
    // those of the first.
    backend().SetTickCount(1000);
    WriteIni("[Attributes]\nMute=1\n");
    UINT mark = 0;
    // The check mark has to be read while the program runs, as the window and its menu are gone
    // once WinMain returns.
    backend().At(1100, [&] { mark = GetMenuState(GetMenu(g_hwndMain), IDM_MUTE, MF_BYCOMMAND); });
    CloseAt(1300);
    RunWinMain("sound.flc");
    EXPECT_EQ(mark, MF_CHECKED);
    EXPECT_NEAR(VolumeAt(1200), 0.0, 0.001);
    EXPECT_GT(backend().sound.played.size(), 4000u) << "muted, the sound still plays and keeps the pace";
    EXPECT_EQ(backend().sound.open, 0);
}

TEST_F(SoundKeysTest, MuteIsNotSavedUnasked) {
    WriteIni("[Attributes]\nTop=0\n");
    CloseAt(1200);
    RunWinMain("sound.flc");
    EXPECT_EQ(ReadIni().find("Mute="), std::string::npos) << ReadIni();
}

}  // namespace

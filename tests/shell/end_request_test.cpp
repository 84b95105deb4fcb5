// Asked to end from outside (a signal): whatever dialog or box is up is cancelled and the
// program closes as File > Exit closes it, playback stopped and the settings saved.
#include "platform/user/input.h"
#include "tests/shell/shell_test_support.h"

namespace {

using shelltest::Effect;
using shelltest::ShellTest;

struct EndCase {
    const char* name;
    const char* commandLine;
    WPARAM openedAt1100;  // a command that brings up a modal window; 0: none
};
std::ostream& operator<<(std::ostream& out, const EndCase& c) { return out << c.name; }

class EndRequestTest : public ShellTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndRequestTest, CancelsWhatIsUpThenClosesAsExitDoes) {
    const EndCase& c = GetParam();
    WriteAnimation("anim.flc", 3, 100);
    WriteIni("[Position]\nX=100\nY=80\nSizeX=328\nSizeY=244\n");
    // Nobody answers what comes up: only the end request can take it down.
    backend().dialogAnswers.push_back({IDOK, 60000});
    backend().messageBoxAnswers.push_back({IDOK, 60000});
    backend().fileAnswers.push_back({"", 60000});
    if (c.openedAt1100 != 0) MenuAt(1100, static_cast<WORD>(c.openedAt1100));
    backend().At(1150, [] {
        platform::input::EndModals();
        PostMessage(g_hwndMain, WM_COMMAND, IDM_EXIT, 0);
    });
    EXPECT_EQ(RunWinMain(c.commandLine), 0);
    std::optional<Effect> destroyed;
    for (const Effect& e : backend().effects)
        if (e.kind == Effect::Destroyed) destroyed = e;
    ASSERT_TRUE(destroyed);
    EXPECT_LE(destroyed->tick, 1400u);
    EXPECT_FALSE(destroyed->playing);
    EXPECT_FALSE(backend().scriptRanOut);
    EXPECT_NE(ReadIni().find("Title=1"), std::string::npos) << ReadIni();
}

INSTANTIATE_TEST_SUITE_P(Ways, EndRequestTest,
                         ::testing::Values(EndCase{"idle", "", 0}, EndCase{"playing", "anim.flc", 0},
                                           EndCase{"about_while_playing", "anim.flc", IDM_ABOUT},
                                           EndCase{"refusal_box_while_playing", "anim.flc", IDM_OPEN},
                                           EndCase{"open_dialog", "", IDM_OPEN},
                                           EndCase{"not_a_flic_box", "missing.flc", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

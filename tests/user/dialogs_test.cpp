/*
 * Drives the modal and modeless dialog, message box, file dialog and help calls against a scripted
 * backend, and checks the file filter matcher directly. A test first queues answers or timed
 * events in `Backend()`, then makes the call, and afterwards reads what the backend recorded and
 * which messages each window saw. The script has to be in place beforehand because a modal call
 * returns only once its dialog has ended. The dialog procedures report through file-level
 * variables, which outlive a single test.
 */
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/user/file_filter.h"
#include "platform/user/window_record.h"
#include "tests/user/user_test_support.h"

namespace {

using platform::ControlKind;
using usertest::Backend;
using usertest::MakeWindow;
using usertest::MessagesOf;

class Dialogs : public usertest::UserTest {};

// The message and wParam of each AboutProc call, in order of arrival. Tests that read it clear it
// first, since entries from an earlier test would still be there.
std::vector<std::pair<UINT, WPARAM>> g_dialogLog;

// Logs before deciding anything, so unhandled messages are recorded too. Cancel ends the dialog
// with 5 rather than with IDCANCEL, which is 2, so a result of 5 shows that the value came through
// EndDialog here and is not just the button's id.
BOOL AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    g_dialogLog.emplace_back(message, wParam);
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, wParam == IDOK ? 1 : 5);
        return TRUE;
    }
    return FALSE;
}

TEST_F(Dialogs, DialogBoxRunsTheMessagesOfAllWindowsUntilEndDialog) {
    g_dialogLog.clear();
    HWND main = MakeWindow();
    ShowWindow(main, SW_SHOWNORMAL);
    // OK is pressed 80 ms in, which puts the events at 20 and 30 inside the life of the dialog.
    Backend().dialogAnswers.push_back({IDOK, 80});
    Backend().PostAfter(20, main, WM_USER + 1, 0, 0);  // e.g. a peer or the playback clock
    Backend().MenuAfter(30, main, 40008);  // the owner takes no input meanwhile
    DWORD start = GetTickCount();

    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(103), main, AboutProc), 1);
    EXPECT_EQ(GetTickCount() - start, 80u);
    std::vector<std::pair<UINT, WPARAM>> expected{{WM_INITDIALOG, 0}, {WM_COMMAND, IDOK}};
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& m : g_dialogLog) {
        // Other messages may reach the dialog as well; only the order of these two is fixed by the
        // test.
        if (m.first == WM_INITDIALOG || m.first == WM_COMMAND) seen.push_back(m);
    }
    EXPECT_EQ(seen, expected);
    std::vector<UINT> mainSaw = MessagesOf(main);
    // The paint and the posted message must be delivered by the dialog's own loop, as the test
    // runs no other. The menu command must not arrive, because the owner is disabled until the
    // dialog ends.
    EXPECT_NE(std::find(mainSaw.begin(), mainSaw.end(), WM_PAINT), mainSaw.end());
    EXPECT_NE(std::find(mainSaw.begin(), mainSaw.end(), WM_USER + 1), mainSaw.end());
    EXPECT_EQ(std::find(mainSaw.begin(), mainSaw.end(), WM_COMMAND), mainSaw.end());
    EXPECT_TRUE(platform::FindWindow(main)->enabled);

    ASSERT_EQ(Backend().dialogs.size(), 1u);
    const auto& shown = Backend().dialogs[0];
    EXPECT_EQ(shown.owner, main);
    EXPECT_EQ(platform::FindWindow(shown.dialog), nullptr);  // destroyed on return
    const auto& ok = shown.layout.dialog.controls[0];
    EXPECT_EQ(ok.kind, ControlKind::DefaultPushButton);
    // Horizontal units scale by 6/4 and vertical ones by 13/8: 50 units of width give 75 pixels,
    // and 14 of height give 22.75, rounded to 23.
    EXPECT_EQ(std::tie(ok.x, ok.y, ok.width, ok.height), std::make_tuple(65, 185, 75, 23));  // units 6 x 13
}

TEST_F(Dialogs, ClosingTheDialogFrameMeansCancel) {
    g_dialogLog.clear();
    // The dialog's handle is not known before DialogBox is called, so the callback looks it up in
    // the backend's records once the dialog is up.
    Backend().After(10, [] {
        for (const auto& d : Backend().dialogs) PostMessage(d.dialog, WM_CLOSE, 0, 0);
    });
    // The later OK would make the result 1, so 5 proves that the close ended the dialog first, by
    // way of a WM_COMMAND with IDCANCEL.
    Backend().dialogAnswers.push_back({IDOK, 500});
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(103), 0, AboutProc), 5);
}

TEST_F(Dialogs, QuitDuringADialogEndsItAndReachesTheOuterLoop) {
    HWND main = MakeWindow();
    Backend().dialogAnswers.push_back({IDOK, 500});
    Backend().After(10, [] { PostQuitMessage(3); });
    DialogBox(0, MAKEINTRESOURCE(103), main, AboutProc);
    MSG msg{};
    // The dialog's loop has already met the quit, so it must be passed on: GetMessage returns 0
    // here and still carries the exit code 3.
    EXPECT_EQ(GetMessage(&msg, 0, 0, 0), 0);
    EXPECT_EQ(msg.wParam, 3);
}

TEST_F(Dialogs, MessageBoxIsRecordedAndAnswered) {
    HWND main = MakeWindow();
    Backend().messageBoxAnswer = IDCANCEL;
    EXPECT_EQ(MessageBox(main, "Must STOP Flic before loading", "** Error **", MB_ICONSTOP), IDCANCEL);
    ASSERT_EQ(Backend().messageBoxes.size(), 1u);
    EXPECT_EQ(Backend().messageBoxes[0].text, "Must STOP Flic before loading");
    EXPECT_EQ(Backend().messageBoxes[0].caption, "** Error **");
    EXPECT_EQ(Backend().messageBoxes[0].owner, main);
}

using usertest::OpenFile;

TEST_F(Dialogs, OpenFileDialogReadsTheRecordAndFillsItOnOk) {
    OpenFile open;
    open.ofn.hwndOwner = MakeWindow();
    Backend().fileAnswers.push_back({"/work/anims/walk.flc", 40});
    ASSERT_TRUE(GetOpenFileName(&open.ofn));
    EXPECT_STREQ(open.file, "/work/anims/walk.flc");
    EXPECT_STREQ(open.title, "walk.flc");
    // "/work/anims/" is 12 characters, so the name starts at offset 12; "walk." adds 5, which puts
    // the extension at 17.
    EXPECT_EQ(open.ofn.nFileOffset, 12);
    EXPECT_EQ(open.ofn.nFileExtension, 17);

    ASSERT_EQ(Backend().fileDialogs.size(), 1u);
    const auto& request = Backend().fileDialogs[0];
    std::vector<std::pair<std::string, std::string>> filters{{"Flic Files (*.fl*)", "*.fl*"}};
    EXPECT_EQ(request.filters, filters);
    EXPECT_EQ(request.filterIndex, 0);
    EXPECT_EQ(request.initialDir, "/work/anims");
    EXPECT_EQ(request.initialName, "clown.fli");
    EXPECT_EQ(request.owner, open.ofn.hwndOwner);
    EXPECT_EQ(request.flags, 0x1804u);
}

TEST_F(Dialogs, SaveFileDialogAsksForAnyNameWithTheDefaultExtension) {
    OpenFile save;
    save.ofn.lpstrDefExt = "gif";
    Backend().fileAnswers.push_back({"/work/anims/walk.gif", 0});
    ASSERT_TRUE(GetSaveFileName(&save.ofn));
    EXPECT_STREQ(save.file, "/work/anims/walk.gif");
    ASSERT_EQ(Backend().fileDialogs.size(), 1u);
    EXPECT_TRUE(Backend().fileDialogs[0].save);
    EXPECT_EQ(Backend().fileDialogs[0].defaultExtension, "gif");
    // No answer is left for this second dialog, so it is cancelled, but its request is recorded
    // all the same.
    OpenFile open;
    GetOpenFileName(&open.ofn);
    EXPECT_FALSE(Backend().fileDialogs[1].save);
}

std::vector<BOOL> g_setTextResults;

// Ends the dialog while it is still being initialised, so the test needs no scripted answer.
BOOL SetTextProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    g_setTextResults = {SetDlgItemText(dialog, 102, "Frame 3 of 9"), SetDlgItemText(dialog, 2, "Stop"),
                        SetDlgItemText(dialog, 7, "no such control"), SetDlgItemText(dialog, -1, "unnamed"),
                        SetDlgItemText(dialog, 102, nullptr)};
    EndDialog(dialog, 1);
    return TRUE;
}

TEST_F(Dialogs, SetDlgItemTextReachesOnlyTheDialogsOwnControls) {
    HWND main = MakeWindow();
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(105), main, SetTextProc), 1);
    EXPECT_EQ(g_setTextResults, (std::vector<BOOL>{TRUE, TRUE, FALSE, FALSE, FALSE}));
    // Only the two successful calls reach the backend; the refused ones leave no record.
    ASSERT_EQ(Backend().controlTexts.size(), 2u);
    EXPECT_EQ(Backend().controlTexts[0].id, 102);
    EXPECT_EQ(Backend().controlTexts[0].text, "Frame 3 of 9");
    EXPECT_EQ(Backend().controlTexts[1].text, "Stop");
    EXPECT_FALSE(SetDlgItemText(main, 102, "a window, not a dialog"));
}

// Resource 106, the Properties window: 312 x 206 dialog units, an owner-drawn area at (172, 18),
// 134 x 140 units; 6 x 13 pixel units here.
TEST_F(Dialogs, AModelessDialogLeavesTheOwnerItsInputAndGoesWithIt) {
    g_dialogLog.clear();
    HWND main = MakeWindow();
    ShowWindow(main, SW_SHOWNORMAL);
    HWND dialog = CreateDialog(0, MAKEINTRESOURCE(106), main, AboutProc);
    ASSERT_NE(dialog, 0);
    // WM_INITDIALOG has been handled by the time CreateDialog returns, before any message loop
    // runs.
    ASSERT_EQ(g_dialogLog.size(), 1u);
    EXPECT_EQ(g_dialogLog[0].first, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_FALSE(platform::FindWindow(dialog)->visible);  // not of a visible style: shown by the caller
    ASSERT_EQ(Backend().dialogs.size(), 1u);
    EXPECT_TRUE(Backend().dialogs[0].layout.modeless);
    const auto& area = Backend().dialogs[0].layout.dialog.controls[2];
    EXPECT_EQ(area.kind, ControlKind::OwnerDrawn);
    EXPECT_EQ(area.id, 103);

    // Back in the program's own loop: the owner takes its input, and nothing answers the dialog.
    Backend().MenuAfter(10, main, 40008);
    // Ends the loop below, well after the menu command at 10 ms has had its turn.
    Backend().After(500, [] { PostQuitMessage(0); });
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    std::vector<UINT> mainSaw = MessagesOf(main);
    EXPECT_NE(std::find(mainSaw.begin(), mainSaw.end(), WM_COMMAND), mainSaw.end());
    EXPECT_NE(platform::FindWindow(dialog), nullptr);
    EXPECT_TRUE(platform::FindWindow(main)->enabled);

    // A RECT holds edges, not sizes: 172 + 134 = 306 and 18 + 140 = 158.
    RECT r{172, 18, 306, 158};
    ASSERT_TRUE(MapDialogRect(dialog, &r));
    EXPECT_EQ(std::tie(r.left, r.top, r.right, r.bottom), std::make_tuple(258, 29, 459, 257));  // x 6/4, y 13/8, rounded
    EXPECT_FALSE(MapDialogRect(main, &r));
    EXPECT_EQ(CreateDialog(0, MAKEINTRESOURCE(999), main, AboutProc), 0);

    // Destroying the owner takes the dialog with it, without a DestroyWindow call of its own.
    DestroyWindow(main);
    EXPECT_EQ(platform::FindWindow(dialog), nullptr);
}

TEST_F(Dialogs, CancelOrAPathTooLongLeavesTheBuffersAlone) {
    OpenFile cancelled;
    EXPECT_FALSE(GetOpenFileName(&cancelled.ofn));  // no answer scripted: Cancel
    OpenFile tooLong;
    // A path of 305 characters, longer than the record's buffer can take, so the call fails even
    // though the user chose a file.
    Backend().fileAnswers.push_back({"/" + std::string(300, 'a') + ".fli", 0});
    EXPECT_FALSE(GetOpenFileName(&tooLong.ofn));
    for (const auto* record : {&cancelled, &tooLong}) {
        EXPECT_STREQ(record->file, "clown.fli");
        EXPECT_STREQ(record->title, "unchanged");
    }
}

TEST_F(Dialogs, HelpShowsTheProgramsHelpFileOrSaysItIsMissing) {
    HWND main = MakeWindow();
    ASSERT_TRUE(WinHelp(main, "zoetrix.hlp", HELP_INDEX, 0));
    ASSERT_EQ(Backend().helps.size(), 1u);
    // Only the file name is compared, as the directory depends on where the help file was found.
    EXPECT_EQ(std::filesystem::path(Backend().helps[0].path).filename(), "zoetrix.hlp");
    EXPECT_NE(Backend().helps[0].text.find("Zoetrix"), std::string::npos);
    EXPECT_TRUE(Backend().messageBoxes.empty());

    // A missing file gives FALSE and a message box naming it, and adds no help record.
    EXPECT_FALSE(WinHelp(main, "no-such-help.hlp", HELP_INDEX, 0));
    ASSERT_EQ(Backend().messageBoxes.size(), 1u);
    EXPECT_NE(Backend().messageBoxes[0].text.find("no-such-help.hlp"), std::string::npos);
    EXPECT_EQ(Backend().helps.size(), 1u);
}

// The patterns of a file dialog's filter, matched part by part on either side of the last dot.
TEST(FileFilter, MatchesTheExtensionAfterTheLastDotWhateverItsCase) {
    // Patterns are separated by semicolons, and spaces around them don't count. "a.fli.frames"
    // splits into "a.fli" and "frames", so "*.fl*" rejects it, while ".fli" passes because "*"
    // accepts an empty stem. "*.*" also accepts a name with no dot, but an empty pattern list
    // accepts nothing.
    struct Case {
        const char* patterns;
        const char* name;
        bool shown;
    } cases[] = {
        {"*.fl*", "a.fli", true},          {"*.fl*", "2422.flc", true},
        {"*.fl*", "MOVING.FLC", true},     {"*.fl*", "x.flx", true},
        {"*.fl*", "a.fli.frames", false},  {"*.fl*", "notes.txt", false},
        {"*.fl*", "fli", false},           {"*.fl*", "a.fl", true},
        {"*.fl*", ".fli", true},           {"*.fl*", "my.clip.flc", true},
        {"*.fli;*.txt", "notes.TXT", true}, {"*.fli; *.txt", "notes.txt", true},
        {"*.fli;*.txt", "a.flc", false},   {"*.*", "no_dot", true},
        {"*.*", "a.b.c", true},            {"*", "a.fli.frames", true},
        {"a?.f*", "ab.fli", true},         {"a?.f*", "a.fli", false},
        {"*.f*i", "x.flxi", true},         {"", "a.fli", false},
        {";;", "a.fli", false},            {"*.fl*", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::FileFilterMatches(c.patterns, c.name), c.shown) << c.patterns << " " << c.name;
}

}  // namespace

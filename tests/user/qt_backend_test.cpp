// The desktop backend on Qt's offscreen platform.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QCompleter>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <tuple>

#include "platform/qt/qt_session.h"
#include "platform/qt/stop_signals.h"
#include "platform/user/dialog_layout.h"
#include "platform/user/input.h"
#include "platform/user/resources.h"
#include "platform/user/window_record.h"
#include "tests/user/user_test_support.h"

namespace {

using usertest::MakeWindow;
using usertest::MessagesOf;

// Drives windows through the Win16-style API on a Qt session and checks both sides of each step
// against each other. API calls are checked by looking at the widgets behind a window, and Qt
// events sent to those widgets are checked by reading the messages they leave in the queue. One
// session serves the whole suite, while the message log and the handler are shared state that
// SetUp clears before each test. Queued messages stay until a test takes them with GetMessage or
// PeekMessage or lets Pump dispatch them, so the point at which a test pumps decides what it can
// still read.
class QtDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Set before the session is built, because Qt picks its platform plugin when the
        // application object is constructed. The last argument overwrites a value inherited from
        // the environment, so a run on a developer's desktop stays offscreen too.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        session_ = std::make_unique<qtbackend::QtSession>(argc_, argv_);
    }
    // Ends the session while main is still running, rather than leaving Qt's teardown to the
    // destruction of static objects.
    static void TearDownTestSuite() { session_.reset(); }
    void SetUp() override {
        usertest::Log().clear();
        usertest::SetHandler(nullptr);
    }
    void TearDown() override {
        // The handler goes first, so that the messages sent while the windows are destroyed do not
        // reach the finished test's lambda.
        usertest::SetHandler(nullptr);
        for (HWND hwnd : platform::TopLevelWindows()) DestroyWindow(hwnd);
    }
    // Empties the queue twenty times over without ever waiting, so that work set off by a message
    // in one round is picked up in a later one. It takes every kind of message, so a test that
    // wants to read a posted message itself has to do so before pumping.
    static void Pump() {
        MSG msg;
        for (int i = 0; i < 20; ++i) {
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
        }
    }

    // QApplication keeps references to argc and argv instead of copying them, so both are static
    // and outlive the session.
    static inline int argc_ = 1;
    static inline char name_[] = "qt_backend_test";
    static inline char* argv_[] = {name_, nullptr};
    static inline std::unique_ptr<qtbackend::QtSession> session_;
};

// A RECT's right and bottom lie just outside it, so the size is the plain difference: {10, 20,
// 330, 220} becomes 320 by 200 at (10, 20).
QRect Q(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// The widget the client area is painted on: the top-level's child that is not its menu bar.
QWidget* ClientWidget(HWND hwnd) {
    QWidget* area = nullptr;
    // Widgets nested deeper are not considered. Should several children qualify, the last one
    // wins, and with none the result is null.
    for (QWidget* w : qtbackend::WidgetOf(hwnd)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QMenuBar*>(w) == nullptr) area = w;
    }
    return area;
}

// Makes a value of what GetClientRect and GetWindowRect write through a pointer, so that a call
// can stand inside an expectation. The rectangle starts zeroed.
RECT Get(void (*get)(HWND, RECT*), HWND hwnd) {
    RECT r{};
    get(hwnd, &r);
    return r;
}

// Flattens the whole bar into strings of the form popup/item=id and compares them in one go, so a
// changed text, shortcut, id or order shows up as a difference. Two items are then triggered to
// see their ids come back as commands.
TEST_F(QtDesktop, TheMenuBarIsResource101WithItsCommandIds) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    auto* bar = qtbackend::WidgetOf(hwnd)->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QStringList seen;
    for (QAction* popup : bar->actions()) {
        ASSERT_NE(popup->menu(), nullptr);
        // A separator is written as a dash without an id. An item that opens a submenu has no
        // command of its own, so its string ends at the equals sign, as with Sp&eed.
        for (QAction* item : popup->menu()->actions())
            seen << popup->text() + "/" + (item->isSeparator() ? "-" : item->text() + "=" + item->data().toString());
    }
    // After the tab: the shortcut, which QMenu shows at the right of the item.
    QStringList expected{"&File/&Open\tCtrl+O=40005",   "&File/&Next File\tPgDn=40101",
                         "&File/Pre&vious File\tPgUp=40102", "&File/&Recent Files=",
                         "&File/&Save Frame As PNG...\tCtrl+S=40041",
                         "&File/Save Frame at &Window Size...\tCtrl+Shift+S=40042",
                         "&File/Export &as...\tCtrl+E=40040",
                         "&File/-",
                         "&File/P&roperties\tAlt+Enter=40292",
                         "&File/-",
                         "&File/E&xit\tCtrl+Q=40007",   "&Edit/&Copy Frame\tCtrl+C=40043",
                         "&Action/&Run\tEnter=40008",
                         "&Action/&Pause\tSpace=40009", "&Action/&Stop\tEsc=40010",
                         "&Action/-",                   "&Action/&Next Frame\tRight=40171",
                         "&Action/Pre&vious Frame\tLeft=40172", "&Action/&First Frame\tHome=40173",
                         "&Action/&Last Frame\tEnd=40174", "&Action/-",
                         "&Action/F&aster\t]=40175",    "&Action/Slo&wer\t[=40176",
                         "&Action/Normal Spee&d\tBackspace=40177", "&Action/Sp&eed=",
                         "&Action/Play &Once=40178",    "&Action/Top &Most=40013",
                         "&Action/&Full Screen\tF11=40201", "&Action/On-Screen &Display\tO=40291",
                         "&Action/-",
                         "&Action/M&ute\tm=40191",     "&Action/Volume Do&wn\t9=40192",
                         "&Action/Volume &Up\t0=40193", "&Action/-",
                         "&Action/&Tools=40012",
                         "&View/&Fit=40301",            "&View/&Integer Fit\ti=40302",
                         "&View/-",                     "&View/Window Size 0.&5x\tAlt+0=40310",
                         "&View/Window Size &1x\tAlt+1=40311", "&View/Window Size &2x\tAlt+2=40312",
                         "&View/Window Size &3x\tAlt+3=40313", "&View/-",
                         "&View/Correct &Aspect\ta=40320",
                         "&Help/&Info\tF1=40014",
                         "&Help/&About=40011"};
    EXPECT_EQ(seen, expected);

    // Positions count separators: Action is the third popup, at index 2, and its entries run from
    // Run at 0 over the separators at 3 and 8 to Speed at 12. Top Most, used further down, is at
    // 14 by the same count.
    QMenu* speed = bar->actions()[2]->menu()->actions()[12]->menu();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->actions().size(), 7);
    speed->actions()[4]->trigger();  // 2x
    MSG rate{};
    // A triggered action emits its signal synchronously, so the command is already queued when
    // GetMessage asks for it. It has to be the first message taken, although the shown window has
    // not been pumped yet.
    ASSERT_EQ(GetMessage(&rate, 0, 0, 0), 1);
    EXPECT_EQ(rate.message, WM_COMMAND);
    EXPECT_EQ(rate.wParam, 40185);

    bar->actions()[2]->menu()->actions()[14]->trigger();  // Top Most
    MSG msg{};
    ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_EQ(msg.wParam, 40013);
}

// A popup is told it opens, and shows what the program made of its menu then.
TEST_F(QtDesktop, APopupIsBuiltAnewFromItsMenuAsItOpens) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    HMENU file = GetSubMenu(GetMenu(hwnd), 0);
    // Recent Files is the fourth entry of File, after Open, Next File and Previous File, hence
    // position 3.
    HMENU recent = GetSubMenu(file, 3);
    ASSERT_NE(recent, 0);
    // Adds one entry to the recent menu when File opens and another when the recent menu itself
    // opens. Finding both in the end, in this order, proves that each popup sends its own notice
    // and that its actions are built after the handler has run. The handles are captured by value.
    usertest::SetHandler([file, recent](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_INITMENUPOPUP) return std::nullopt;
        if (wParam == file) AppendMenu(recent, MF_STRING | MF_GRAYED, 40200, "&1 a && b.flc");
        if (wParam == recent) AppendMenu(recent, MF_STRING, 40201, "&2 c.flc");
        return 0;
    });
    QMenu* fileMenu = qtbackend::WidgetOf(hwnd)->findChild<QMenuBar*>()->actions()[0]->menu();
    // Emitting the signal stands in for opening the popup on screen, so no menu has to be shown
    // and closed again.
    emit fileMenu->aboutToShow();
    // Looked up only now, since the File popup is rebuilt as it opens and a submenu pointer taken
    // earlier could be stale.
    QMenu* recentMenu = fileMenu->actions()[3]->menu();
    ASSERT_NE(recentMenu, nullptr);
    emit recentMenu->aboutToShow();
    QStringList seen;
    for (QAction* item : recentMenu->actions())
        seen << item->text() + "=" + item->data().toString() + (item->isEnabled() ? "" : " grayed");
    EXPECT_EQ(seen, (QStringList{"&1 a && b.flc=40200 grayed", "&2 c.flc=40201"}));
    std::vector<std::pair<WPARAM, LPARAM>> opened;
    for (const auto& logged : usertest::Log())
        if (logged.message == WM_INITMENUPOPUP) opened.emplace_back(logged.wParam, logged.lParam);
    // The second number is the popup's position in its parent: File is entry 0 of the bar and the
    // recent menu is entry 3 of File.
    EXPECT_EQ(opened, (std::vector<std::pair<WPARAM, LPARAM>>{{file, 0}, {recent, 3}}));
    recentMenu->actions()[1]->trigger();
    MSG msg{};
    ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_COMMAND);
    EXPECT_EQ(msg.wParam, 40201);
}

TEST_F(QtDesktop, KeysReachTheWindowAsVirtualKeysWithTheirModifiers) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Pump();
    QWidget* client = ClientWidget(hwnd);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), client);
    // Going caption-less makes the native window anew: the keyboard must come back.
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    // WS_BORDER is one of the bits that make up WS_CAPTION, so clearing the caption takes the
    // border away as well and it has to be added again.
    SetWindowLong(hwnd, GWL_STYLE, (style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_BORDER);
    SetMenu(hwnd, 0);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), client) << "caption-less";
    SetWindowLong(hwnd, GWL_STYLE, style);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), client) << "with its caption again";
    // One key press and what must come of it. The control field says whether GetKeyState reports
    // Ctrl as held once the message has been taken.
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        UINT message;
        WPARAM virtualKey;
        bool control;
    };
    // Alt turns the message into WM_SYSKEYDOWN, while Ctrl leaves it WM_KEYDOWN and shows only in
    // the key state. The keypad's Enter arrives as the ordinary VK_RETURN, and the brackets arrive
    // as VK_OEM codes rather than as characters.
    const Case cases[] = {
        {Qt::Key_O, Qt::ControlModifier, WM_KEYDOWN, 'O', true}, {Qt::Key_Space, Qt::NoModifier, WM_KEYDOWN, VK_SPACE, false},
        {Qt::Key_Enter, Qt::KeypadModifier, WM_KEYDOWN, VK_RETURN, false}, {Qt::Key_F1, Qt::NoModifier, WM_KEYDOWN, VK_F1, false},
        {Qt::Key_Escape, Qt::AltModifier, WM_SYSKEYDOWN, VK_ESCAPE, false},
        {Qt::Key_Home, Qt::NoModifier, WM_KEYDOWN, VK_HOME, false}, {Qt::Key_End, Qt::NoModifier, WM_KEYDOWN, VK_END, false},
        {Qt::Key_BracketLeft, Qt::NoModifier, WM_KEYDOWN, VK_OEM_4, false},
        {Qt::Key_BracketRight, Qt::NoModifier, WM_KEYDOWN, VK_OEM_6, false},
    };
    for (const Case& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.qtKey, c.modifiers);
        QApplication::sendEvent(client, &press);
        MSG msg{};
        ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
        EXPECT_EQ(std::tie(msg.hwnd, msg.message, msg.wParam), std::make_tuple(hwnd, c.message, c.virtualKey)) << c.qtKey;
        // GetKeyState sets the top bit of its short result for a key that is down, so held reads
        // as a negative number. The cases without Ctrl follow one with it, so they also show that
        // the state is released again.
        EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.control) << c.qtKey;
    }
    // The last argument marks the press as auto-repeat. Neither it nor the next key, for which
    // there is no virtual key, may leave anything in the range of keyboard messages.
    QKeyEvent repeated(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(client, &repeated);
    QKeyEvent unnamed(QEvent::KeyPress, Qt::Key_Launch0, Qt::NoModifier);
    QApplication::sendEvent(client, &unnamed);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE)) << "a held key acts once";
}

// However a menu closes (Esc, a click elsewhere, a command chosen), the keyboard is the client
// area's again at once: Space and the shortcuts reach the window, and the Esc that closed the
// menu reaches nothing. Also for a topmost window.
TEST_F(QtDesktop, TheKeyboardGoesBackToTheClientAreaWhenAMenuCloses) {
    for (bool topmost : {false, true}) {
        HWND hwnd = MakeWindow();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        if (topmost) SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump();
        QWidget* client = ClientWidget(hwnd);
        auto* bar = qtbackend::WidgetOf(hwnd)->findChild<QMenuBar*>();
        ASSERT_NE(client, nullptr);
        ASSERT_NE(bar, nullptr);
        for (const char* way : {"escape", "elsewhere", "chosen"}) {
            SCOPED_TRACE(std::string(way) + (topmost ? " topmost" : ""));
            // Making an action of the bar the active one opens its popup, much as a click on it
            // would, so the popup can be fetched from the application afterwards.
            bar->setActiveAction(bar->actions()[2]);  // Action
            Pump();
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            if (std::string(way) == "escape") {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(popup, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                // On a real keyboard the release comes after the popup has closed, so it goes to
                // whichever widget holds the focus by then and not to the popup.
                QApplication::sendEvent(QApplication::focusWidget(), &release);
            } else if (std::string(way) == "elsewhere") {
                popup->hide();
            } else {
                // Cleared so that the WM_COMMAND looked for below can only stem from the item
                // triggered here.
                usertest::Log().clear();
                popup->actions()[1]->trigger();  // Pause
                popup->hide();
            }
            // Dispatches the chosen command, so that it reaches the log, and leaves the queue
            // empty, so that the keys collected below are those that follow from the Space press.
            Pump();
            if (std::string(way) == "chosen") {
                auto seen = MessagesOf(hwnd);
                EXPECT_NE(std::find(seen.begin(), seen.end(), WM_COMMAND), seen.end());
            }
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), client);
            // The press goes to the widget that has the focus, not straight to the client area, as
            // that is the way a real key would take.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
            QApplication::sendEvent(focus, &space);
            MSG msg{};
            std::vector<std::pair<UINT, WPARAM>> keys;
            while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
                if (msg.message == WM_KEYDOWN || msg.message == WM_COMMAND) keys.emplace_back(msg.message, msg.wParam);
            EXPECT_EQ(keys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_SPACE}}));
        }
        // Destroyed at the end of each round, so that the topmost window is not tested beside the
        // one before it. If an assertion leaves the test early, TearDown does this instead.
        DestroyWindow(hwnd);
    }
}

TEST_F(QtDesktop, LocalFilesDroppedOnTheClientAreaArePostedToAWindowThatTakesThem) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    QWidget* client = ClientWidget(hwnd);
    ASSERT_NE(client, nullptr);
    QMimeData data;
    data.setUrls({QUrl("https://example.org/a.fli"), QUrl::fromLocalFile("/tmp/some dir/b.flc")});
    // Sends the enter and then the drop, in the order of a real drag, and returns whether the
    // enter was accepted, which is how the dragging side learns that the window takes files.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(client, &dropped);
        return enter.isAccepted();
    };
    EXPECT_FALSE(drop()) << "the window takes no files yet";
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, 0, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));

    DragAcceptFiles(hwnd, TRUE);
    EXPECT_TRUE(drop());
    ASSERT_TRUE(PeekMessage(&msg, 0, WM_DROPFILES, WM_DROPFILES, PM_REMOVE));
    auto files = static_cast<HDROP>(msg.wParam);
    // The index 0xFFFF asks for the number of files instead of a name. Two addresses were dropped
    // but only one of them is a local file, so the count is 1.
    ASSERT_EQ(DragQueryFile(files, 0xFFFF, nullptr, 0), 1u);  // the web address is left out
    char name[64];
    DragQueryFile(files, 0, name, sizeof name);
    EXPECT_STREQ(name, "/tmp/some dir/b.flc");
    // The name was copied into the local buffer before this call, which gives the drop handle
    // back.
    DragFinish(files);
}

TEST_F(QtDesktop, AdjustWindowRectAgreesWithTheWindowThroughTheCaptionToggle) {
    HWND hwnd = MakeWindow(320, 200);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Pump();
    QWidget* top = qtbackend::WidgetOf(hwnd);
    // Compares three views of one window at each step: the size AdjustWindowRect derives from the
    // client size, style and menu, the size GetWindowRect reports, and the geometry of the Qt
    // widgets. The style and menu are read afresh on each call, so the check follows the window
    // through its changes.
    auto check = [&](const char* step) {
        RECT client = Get(GetClientRect, hwnd);
        RECT window = Get(GetWindowRect, hwnd);
        RECT adjusted{0, 0, client.right, client.bottom};
        AdjustWindowRect(&adjusted, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), GetMenu(hwnd) != 0);
        EXPECT_EQ(Q(adjusted).size(), Q(window).size()) << step;
        EXPECT_EQ(ClientWidget(hwnd)->size(), Q(client).size()) << step;
        EXPECT_EQ(top->frameGeometry().size(), Q(window).size()) << step;
    };
    EXPECT_EQ(Q(Get(GetClientRect, hwnd)).size(), QSize(320, 200));
    check("normal");

    RECT normal = Get(GetWindowRect, hwnd);
    LONG style = GetWindowLong(hwnd, GWL_STYLE);
    HMENU menu = GetMenu(hwnd);
    // The exclusive or removes these bits only because they are all set at this point; any that
    // was clear would be switched on. 0x00800000 is among the bits removed, so it has to be put
    // back afterwards.
    SetWindowLong(hwnd, GWL_STYLE, (style ^ 0x00CF0000) | 0x00800000);
    SetMenu(hwnd, 0);
    MoveWindow(hwnd, normal.left, normal.top, 320, 200, TRUE);
    Pump();
    EXPECT_TRUE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(top->findChild<QMenuBar*>(), nullptr);
    // The outer size was just set to 320 by 200, and a border of one pixel on each side takes two
    // from both dimensions.
    EXPECT_EQ(Q(Get(GetClientRect, hwnd)).size(), QSize(318, 198));  // inside our thin border
    check("caption-less");

    SetWindowLong(hwnd, GWL_STYLE, GetWindowLong(hwnd, GWL_STYLE) | 0x00CF0000);
    // Taking the menu off the window did not destroy it, so the handle kept from before can be
    // attached again. Style and menu are both back before the window is sized, since the old outer
    // size yields a 320 by 200 client area only with caption, frame and menu bar in place.
    SetMenu(hwnd, menu);
    MoveWindow(hwnd, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top, TRUE);
    Pump();
    EXPECT_FALSE(top->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Q(Get(GetClientRect, hwnd)).size(), QSize(320, 200));
    check("restored");
}

TEST_F(QtDesktop, TheClientAreaShowsWhatWasDrawnOnTheSurface) {
    HWND hwnd = MakeWindow(64, 32);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Pumping has to come before the drawing, as a background painted later would cover the
    // picture.
    Pump();  // painted: the class background
    BYTE red[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    HDC dc = GetDC(hwnd);
    // The palette entries are in the order blue, green, red, so index 1 is pure red. The picture
    // covers x from 10 to 13 and y from 5 to 6: the pixel (11, 6) is inside it and (9, 6) is just
    // left of it, on the white background.
    usertest::DrawDib(dc, 10, 5, 4, 2, red, usertest::MakeDib(4, 2, {{0, 0, 0, 0}, {0, 0, 255, 0}}));
    ReleaseDC(hwnd, dc);
    QImage shown = ClientWidget(hwnd)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(11, 6), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(9, 6), QColor(255, 255, 255));
}

// The display over the picture follows its text in the window, and the picture around it stays.
TEST_F(QtDesktop, TheOverlayFollowsItsTextOverThePicture) {
    HWND hwnd = MakeWindow(200, 100);
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Pump();
    // Every pixel has palette index 1, and a width of 200 is a multiple of four, so the rows of
    // the DIB need no padding bytes.
    std::vector<BYTE> red(200 * 100, 1);
    HDC dc = GetDC(hwnd);
    usertest::DrawDib(dc, 0, 0, 200, 100, red.data(), usertest::MakeDib(200, 100, {{0, 0, 0, 0}, {0, 0, 255, 0}}));
    ReleaseDC(hwnd, dc);
    OVERLAY overlay{};
    overlay.textAt = POINT{8, 8};
    QImage shown[2];
    for (int i = 0; i < 2; ++i) {
        // The two rounds give 1/7 with 0:00.00 and 2/7 with 0:00.07, so the text differs while its
        // place stays the same.
        std::snprintf(overlay.text, sizeof overlay.text, "%d/7  0:00.%02d / 0:00.49  1\u00d7", i + 1, i * 7);
        ASSERT_TRUE(SetWindowOverlay(hwnd, &overlay));
        Pump();
        shown[i] = ClientWidget(hwnd)->grab().toImage();
        // The point lies one pixel inside the overlay's corner at (8, 8), where the shade leaves a
        // third of the red: 255 / 3 = 85. The point (150, 80) is clear of the text and keeps its
        // full colour.
        EXPECT_EQ(shown[i].pixelColor(9, 9), QColor(85, 0, 0)) << "shaded over the red";
        EXPECT_EQ(shown[i].pixelColor(150, 80), QColor(255, 0, 0));
    }
    EXPECT_NE(shown[0].copy(8, 8, 40, 16), shown[1].copy(8, 8, 40, 16)) << "the text followed";
    ASSERT_TRUE(SetWindowOverlay(hwnd, nullptr));
    Pump();
    // The test draws nothing after taking the overlay away, so the full red shows that the shade
    // never went into the picture itself.
    EXPECT_EQ(ClientWidget(hwnd)->grab().toImage().pixelColor(9, 9), QColor(255, 0, 0));
}

TEST_F(QtDesktop, TheCloseButtonPostsWmCloseAndLeavesTheWindowToTheProgram) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    QWidget* top = qtbackend::WidgetOf(hwnd);
    // The widget has to refuse Qt's close event, since an accepted one would hide the window
    // before the program has had its say.
    top->close();
    EXPECT_TRUE(top->isVisible());
    MSG msg{};
    for (;;) {
        ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
        if (msg.message != WM_PAINT) break;
        // Paint messages left from showing the window are dispatched, not just dropped, because
        // WM_PAINT keeps coming for as long as the window has an unpainted part.
        DispatchMessage(&msg);
    }
    EXPECT_EQ(msg.message, WM_CLOSE);
}

// A destroyed window's widgets go once the program's loop runs again, as no exec() would ever
// delete them later.
TEST_F(QtDesktop, ADestroyedWindowsWidgetsAreDeleted) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Pump();
    // A QPointer turns null when its object is deleted, so it can still be read afterwards where a
    // plain pointer would dangle. Both are asserted to be set first, or a null at the end would
    // prove nothing.
    QPointer<QWidget> top = qtbackend::WidgetOf(hwnd);
    QPointer<QWidget> client = ClientWidget(hwnd);
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(client.isNull());
    DestroyWindow(hwnd);
    Pump();
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(client.isNull());
}

TEST_F(QtDesktop, AMessageBoxRunsOurLoopSoTheMainWindowKeepsItsMessages) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // The message is posted while the box is up and 50 ms before the box is accepted. Nothing
    // pumps after MessageBox returns, so finding it in the log means that the box's own loop
    // dispatched it.
    QTimer::singleShot(30, [hwnd] { PostMessage(hwnd, WM_USER + 4, 0, 0); });
    QTimer::singleShot(80, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) box->accept();
    });
    EXPECT_EQ(MessageBox(hwnd, "Not Enough Memory", "** Error **", MB_ICONSTOP), IDOK);
    auto seen = MessagesOf(hwnd);
    EXPECT_NE(std::find(seen.begin(), seen.end(), WM_USER + 4), seen.end());
}

// A stop signal reaches the program from the event loop, not from the handler: it ends a box
// that nobody answers, and it wakes a GetMessage that waits for ever. The process lives on.
TEST_F(QtDesktop, StopSignalsArriveThroughTheLoopAndEndTheModalsUp) {
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    int calls = 0;
    // Because the callback is run from the event loop, it may call ordinary functions such as
    // PostMessage, which a signal handler must not. The posted message is what gives a waiting
    // GetMessage something to return.
    qtbackend::StopSignals stop([&calls, hwnd] {
        ++calls;
        platform::input::EndModals();
        PostMessage(hwnd, WM_USER + 9, 0, 0);
    });
    QTimer::singleShot(30, [] { std::raise(SIGTERM); });
    // No timer accepts this box, so it can only return because the callback ended the modals.
    EXPECT_EQ(MessageBox(hwnd, "Not a Flic file", "** Error **", MB_ICONSTOP), IDOK);
    EXPECT_EQ(calls, 1);
    // A closed box may still be listed while its deletion is pending, so it is checked for being
    // hidden and not for being gone.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            EXPECT_FALSE(box->isVisible());
        }

    // The message posted by the first signal may still be queued. It has to be cleared out, or the
    // GetMessage below would return it without any wait.
    MSG msg{};
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
    // From another thread, so that nothing but the signal can end the wait.
    std::thread later([] {
        // Gives the main thread time to get into its wait before the signal is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(getpid(), SIGHUP);
    });
    for (;;) {
        ASSERT_EQ(GetMessage(&msg, 0, 0, 0), 1);
        if (msg.message != WM_PAINT) break;
        DispatchMessage(&msg);
    }
    later.join();
    EXPECT_EQ(msg.message, WM_USER + 9u);
    EXPECT_EQ(calls, 2);
}

// The open dialog lists what its filter takes (the extension after the last dot, whatever its
// case), labelled as the program wrote it, at a size its columns can be read at; once a typed
// name is taken, neither it nor its completion list is left up.
TEST_F(QtDesktop, TheOpenDialogShowsWhatItsFilterTakesAndLeavesNothingUp) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time apart, and the removal clears what an earlier
    // process with the same id may have left.
    fs::path dir = fs::temp_directory_path() / ("zoetrix-open-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sub");
    // Three of these five files pass the filter: MOVING.FLC despite its capitals, but not
    // a.fli.frames, whose last extension is frames. With the folder sub that makes the four rows
    // the timer below waits for.
    for (const char* name : {"2422.flc", "a.fli", "MOVING.FLC", "a.fli.frames", "notes.txt"})
        std::ofstream(dir / name) << "x";
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    Pump();

    // Static, so that the timer's lambda can use them without capturing them. They are cleared
    // because they keep their contents if the test is repeated in one process.
    static QStringList shown, labels, cut;
    static bool completionShown;
    shown.clear();
    labels.clear();
    cut.clear();
    completionShown = false;
    auto* poll = new QTimer;
    QElapsedTimer waited;
    waited.start();
    // Runs inside GetOpenFileName, which does not return until the dialog closes, so this lambda
    // has to inspect the dialog and also end it. Ticks that find no visible dialog, or too few
    // rows in the first five seconds, return and leave it to the next tick.
    QObject::connect(poll, &QTimer::timeout, [poll, &waited] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d != nullptr && d->isVisible()) dialog = d;
        if (dialog == nullptr) return;
        // treeView and fileNameEdit are the object names inside Qt's own file dialog; a native
        // dialog would not have these widgets.
        auto* view = dialog->findChild<QTreeView*>("treeView");
        QStringList names;
        for (int row = 0; view != nullptr && row < view->model()->rowCount(view->rootIndex()); ++row)
            names << view->model()->index(row, 0, view->rootIndex()).data().toString();
        // The folder is read in the background: wait until it is all there, or give up.
        if (names.size() < 4 && waited.elapsed() < 5000) return;
        shown = names;
        labels = dialog->nameFilters();
        // Every column as wide as what it shows.
        for (int column = 0; view != nullptr && column < view->model()->columnCount(view->rootIndex()); ++column)
            if (view->columnWidth(column) < static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column))
                cut << view->model()->headerData(column, Qt::Horizontal).toString();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (edit != nullptr && edit->completer() != nullptr) {
            // Setting the text from code does not bring up the completion list as typing does, so
            // the completer is asked for it directly. The list is left open on purpose while the
            // full name is filled in, so that closing it falls to the dialog.
            edit->setText("2422");
            edit->completer()->setCompletionPrefix("2422");
            edit->completer()->complete();
            completionShown = QApplication::activePopupWidget() != nullptr;
            edit->setText("2422.flc");
        }
        poll->stop();
        // The timer is in the middle of emitting its signal here, so it is deleted later and not
        // at once.
        poll->deleteLater();
        // Queued, so that the dialog closes after this lambda has returned. It is called by name
        // because accept is protected in QFileDialog.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    poll->start(20);

    usertest::OpenFile open;
    open.ofn.hwndOwner = hwnd;
    // The structure holds only a pointer to the characters, so the string needs a name and has to
    // live through the call.
    std::string folder = dir.string();
    open.ofn.lpstrInitialDir = folder.c_str();
    ASSERT_TRUE(GetOpenFileName(&open.ofn));
    Pump();
    shown.sort(Qt::CaseInsensitive);  // the model may not have sorted them yet
    EXPECT_EQ(shown.join(", ").toStdString(), "2422.flc, a.fli, MOVING.FLC, sub");
    EXPECT_EQ(labels.join(", ").toStdString(), "Flic Files (*.fl*)");
    EXPECT_TRUE(cut.isEmpty()) << "cut short: " << cut.join(", ").toStdString();
    EXPECT_TRUE(completionShown);
    EXPECT_STREQ(open.title, "2422.flc");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QStringList up;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != qtbackend::WidgetOf(hwnd)) up << w->metaObject()->className();
    EXPECT_TRUE(up.isEmpty()) << up.join(", ").toStdString();
    int dialogs = 0;
    // Searches child and hidden widgets as well, so a dialog that was merely hidden is counted
    // too.
    for (QWidget* w : QApplication::allWidgets()) dialogs += qobject_cast<QFileDialog*>(w) != nullptr ? 1 : 0;
    EXPECT_EQ(dialogs, 0) << "a file dialog outlived its session";
    fs::remove_all(dir);
}

// Lays the template out with the portable code and compares the live dialog with the result.
// Mistakes are collected as text while the dialog is up and judged once it has returned.
TEST_F(QtDesktop, TheAboutDialogPutsItsControlsWhereTheTemplateSays) {
    auto about = *platform::ParseDialogTemplate(*platform::FindResource(platform::ResourceType::Dialog, 103));
    platform::BaseUnits units = platform::CurrentBackend().DialogBaseUnits(about.fontName, about.fontPoints);
    platform::DialogLayout layout = platform::LayOutDialog(103, about, units);
    // The dialog procedure is passed as a plain function pointer, so its lambda cannot capture
    // anything and shares these statics instead.
    static QStringList problems;
    static platform::DialogLayout expected;
    problems.clear();
    expected = layout;
    auto inspect = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        auto* window = qobject_cast<QDialog*>(qtbackend::WidgetOf(dialog));
        if (window == nullptr) {
            problems << "no dialog";
            return TRUE;
        }
        if (window->size() != QSize(expected.dialog.width, expected.dialog.height)) problems << "dialog size";
        for (std::size_t i = 0; i < expected.dialog.controls.size(); ++i) {
            const auto& c = expected.dialog.controls[i];
            // Controls are named after their zero-based place in the template, control0 and so on,
            // and not after their ids.
            auto* control = window->findChild<QWidget*>(QString("control%1").arg(i));
            if (control == nullptr || control->pos() != QPoint(c.x, c.y)) {
                problems << QString("control %1 placed").arg(i);
                continue;
            }
            if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && c.kind == platform::ControlKind::Text) {
                if (label->text().toStdString() != c.text) problems << "text " + label->text();
                // Asks how tall the wrapped text gets at the laid-out width, and allows one pixel
                // more than the control's height.
                if (label->heightForWidth(c.width) > c.height + 1) problems << "does not fit: " + label->text();
            }
            if (auto* button = qobject_cast<QPushButton*>(control); button != nullptr) {
                if (!button->isDefault() || button->text() != "OK" || button->size() != QSize(c.width, c.height))
                    problems << "OK button";
            }
            if (c.kind == platform::ControlKind::Icon && qobject_cast<QLabel*>(control)->pixmap().isNull())
                problems << "icon";
        }
        // Ended during WM_INITDIALOG, so the dialog never waits for a user, and the 1 given here
        // is what DialogBox returns.
        EndDialog(dialog, 1);
        return TRUE;
    };
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(103), 0, inspect), 1);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(", ").toStdString();
    EXPECT_GT(units.x, 0);
    EXPECT_GT(units.y, 0);
}

// The export's progress dialog: SetDlgItemText reaches the label and the button it names.
TEST_F(QtDesktop, SetDlgItemTextChangesTheControlOnScreen) {
    static QStringList texts;
    texts.clear();
    auto inspect = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG) return FALSE;
        // Here 102 and 2 are control ids, whereas control1 and control2 below are places in the
        // template. The texts are read back in the order of those names, which fixes the order of
        // the expected string.
        SetDlgItemText(dialog, 102, "Frame 3 of 9");
        SetDlgItemText(dialog, 2, "Stop");
        QWidget* window = qtbackend::WidgetOf(dialog);
        for (const char* name : {"control1", "control2"}) {
            QWidget* control = window != nullptr ? window->findChild<QWidget*>(name) : nullptr;
            if (auto* label = qobject_cast<QLabel*>(control)) texts << label->text();
            if (auto* button = qobject_cast<QPushButton*>(control)) texts << button->text();
        }
        EndDialog(dialog, 1);
        return TRUE;
    };
    EXPECT_EQ(DialogBox(0, MAKEINTRESOURCE(105), 0, inspect), 1);
    EXPECT_EQ(texts.join(", ").toStdString(), "Frame 3 of 9, Stop");
}

}  // namespace

namespace {

// A modeless dialog with an owner-drawn area (resource 106): the area shows what was drawn on the
// dialog's own surface there, the pointer over it reaches the dialog in its client coordinates,
// and keys go on to the owner, Escape aside, which cancels the dialog.
TEST_F(QtDesktop, AModelessDialogShowsItsDrawnAreaAndPassesKeysToItsOwner) {
    HWND main = MakeWindow();
    ShowWindow(main, SW_SHOWNORMAL);
    Pump();
    static std::vector<std::pair<UINT, LPARAM>> heard;
    heard.clear();
    auto proc = [](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        // Keeps the part that matters for each message: the packed position from lParam for a
        // mouse move, and the id from wParam for a command.
        if (message == WM_MOUSEMOVE || message == WM_COMMAND) heard.emplace_back(message, message == WM_COMMAND ? wParam : lParam);
        return message == WM_INITDIALOG;
    };
    HWND dialog = CreateDialog(0, MAKEINTRESOURCE(106), main, proc);
    ASSERT_NE(dialog, 0);
    ShowWindow(dialog, SW_SHOW);
    Pump();
    auto* window = qobject_cast<QDialog*>(qtbackend::WidgetOf(dialog));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowModality(), Qt::NonModal);
    QWidget* area = window->findChild<QWidget*>("control2");
    ASSERT_NE(area, nullptr);
    // A button that could take the focus would swallow keys that are meant for the owner.
    for (QPushButton* button : window->findChildren<QPushButton*>()) EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);

    // White over the area's left half, drawn on the dialog's surface.
    HDC dc = GetDC(dialog);
    // The coordinates are those of the dialog, so the area's own position is added. When the area
    // is grabbed below, its origin is (0, 0) again, which puts (2, 2) in the white half and width
    // - 3 in the untouched one. The mask there drops the alpha byte.
    PatBlt(dc, area->x(), area->y(), area->width() / 2, area->height(), WHITENESS);
    ReleaseDC(dialog, dc);
    Pump();
    QImage shown = area->grab().toImage();
    EXPECT_EQ(shown.pixel(2, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(shown.pixel(area->width() - 3, 2) & 0xFFFFFF, 0u);  // the rest: the surface as it was

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 7), QPointF(5, 7), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(window, &right);
    std::vector<std::pair<UINT, WPARAM>> mainKeys;
    MSG msg;
    // One loop serves both checks: it notes the keys addressed to the owner and dispatches
    // everything, which lets the dialog's procedure hear the mouse move.
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        if (msg.hwnd == main && msg.message == WM_KEYDOWN) mainKeys.emplace_back(msg.message, msg.wParam);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(mainKeys, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, VK_RIGHT}}));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(window, &escape);
    Pump();
    // The pointer was at (5, 7) within the area, so the dialog must hear of it shifted by the
    // area's position. The move was sent before Escape, which fixes the order of the two entries.
    std::vector<std::pair<UINT, LPARAM>> expected{
        {WM_MOUSEMOVE, MAKELPARAM(static_cast<WORD>(area->x() + 5), static_cast<WORD>(area->y() + 7))},
        {WM_COMMAND, IDCANCEL}};
    EXPECT_EQ(heard, expected);
    // The dialog's procedure does nothing on IDCANCEL. Destroying the owner has to take the dialog
    // along, so its handle no longer finds a window.
    DestroyWindow(main);
    EXPECT_EQ(platform::FindWindow(dialog), nullptr);
}

}  // namespace

// The player's process entry: answers --help and --version, makes sure there is a desktop to
// show the window on, starts the Qt backend, the peer bridge and the MPRIS bridge, and hands
// the command line to WinMain.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel/host.h"
#include "platform/qt/mpris_bridge.h"
#include "platform/qt/peer_bridge.h"
#include "platform/qt/qt_session.h"
#include "platform/qt/stop_signals.h"
#include "platform/user/class_share.h"
#include "platform/user/input.h"
#include "platform/user/instance.h"
#include "shell/shell.h"
#include "shell/start_options.h"

namespace {

void PrintHelp() {
    std::printf(
        "usage: zoetrix [OPTIONS] [FILE [MT]]\n"
        "       zoetrix [OPTIONS] FILE...\n"
        "Plays a FLIC animation (.fli, .flc) in a window, looping until stopped.\n"
        "  FILE   the animation; playback starts at once. Several files form the list\n"
        "         that PgDn/PgUp walk, in the order given, instead of the folder\n"
        "  M      (after a blank) hide caption and menu\n"
        "  T      (second letter after the blank) keep the window on top of others\n"
        "  --fullscreen       start in full screen\n"
        "  --rate R           play at R times the file's speed: 1/8, 1/4, 1/2, 1, 2, 4 or 8\n"
        "  --once             play once and stop on the last frame\n"
        "  --frame K          open paused at frame K (1-based, as the caption counts)\n"
        "  --window-scale K   size the window to K times each file's picture: 0.5, 1, 2 or 3\n"
        "  --integer          Integer Fit: the largest whole multiple of the picture\n"
        "  --aspect           Correct Aspect: 320x200 and 640x400 art at 4:3\n"
        "  --help             this text\n"
        "  --version          the version\n"
        "Double-click the picture to hide or show caption and menu; drag it to move the window.\n"
        "Mouse: wheel steps frames, right click opens the menus, middle click pauses,\n"
        "       back/forward buttons the previous/next file.\n"
        "Keys: Enter run, Space pause, Esc stop, Ctrl+O open, Ctrl+Q exit, F1 help,\n"
        "      PgDn/PgUp the next/previous animation of the folder,\n"
        "      Right/Left/Home/End step to the next/previous/first/last frame (paused),\n"
        "      ]/[/Backspace faster/slower/normal speed,\n"
        "      i Integer Fit, a Correct Aspect, Alt+1/2/3 window size 1x/2x/3x, Alt+0 0.5x.\n"
        "Window position and modes are kept in zoetrix.ini in the current folder.\n");
}

bool HasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform != nullptr && *platform != '\0') return true;  // the caller chose one
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// What the MPRIS bridge reports; the sizes are the open file's only while a playback has it.
qtbackend::mpris::PlayerView PlayerNow() {
    qtbackend::mpris::PlayerView view;
    view.playing = g_playing != 0;
    view.paused = g_paused != 0;
    view.file = g_flicLoaded ? g_flicPath : "";
    view.shown = g_playing != 0 && g_player.lpbmi != nullptr;
    view.width = g_player.flicWidth;
    view.height = g_player.flicHeight;
    view.frames = g_player.header.frames;
    view.shownFrame = g_seekTo >= 0 ? g_seekTo : ShownFrame(g_player);
    view.periodMs = static_cast<long>(g_player.header.speed);
    view.frameStartsMs = g_frameStartsMs;
    view.rateShift = g_rateShift;
    view.playOnce = g_playOnce != 0;
    view.volumePercent = g_volume;
    return view;
}

void PostOrder(const qtbackend::mpris::Order& order) {
    using Kind = qtbackend::mpris::Order::Kind;
    if (g_hwndMain == 0) return;
    if (order.kind == Kind::GoTo) PostMessage(g_hwndMain, WMU_GOTOFRAME, static_cast<WPARAM>(order.value), 0);
    if (order.kind == Kind::Rate)
        PostMessage(g_hwndMain, WM_COMMAND, static_cast<WPARAM>(static_cast<int>(IDM_RATE_1) + order.value), 0);
    if (order.kind == Kind::TogglePlayOnce) PostMessage(g_hwndMain, WM_COMMAND, IDM_PLAYONCE, 0);
    if (order.kind == Kind::Volume) PostMessage(g_hwndMain, WMU_SETVOLUME, static_cast<WPARAM>(order.value), 0);
}

// A file a media controller asked for (OpenUri): taken as a file dropped on the window, so it is
// refused as Open and drops refuse one, and goes into Recent Files when it plays.
void OpenFromBus(const std::string& path) {
    if (g_hwndMain != 0) platform::input::FilesDropped(g_hwndMain, {path}, POINT{0, 0});
}

void PostCommand(qtbackend::mpris::Command command) {
    using qtbackend::mpris::Command;
    WPARAM id = command == Command::Run        ? IDM_RUN
                : command == Command::Pause    ? IDM_PAUSE
                : command == Command::Next     ? IDM_NEXTFILE
                : command == Command::Previous ? IDM_PREVFILE
                                               : IDM_STOP;
    if (g_hwndMain != 0) PostMessage(g_hwndMain, WM_COMMAND, id, 0);
}

// The program sees its arguments as one line, joined by single blanks.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

// A file manager hands over one name, blanks and all, which the command line would cut at the
// first blank: such a file is given to the window as a dropped file instead.
std::string NameWithBlanks(int argc, char** argv) {
    if (argc != 2 || std::strchr(argv[1], ' ') == nullptr) return {};
    if (!host::IsRegularFile(argv[1])) return {};
    return argv[1];
}

// Drops `path` on the main window as soon as the message loop runs with it made.
void DropOnceShown(const std::string& path) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, path] {
        if (g_hwndMain == 0) return;
        platform::input::FilesDropped(g_hwndMain, {path}, POINT{0, 0});
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

// The options, or FILE [MT] as one line when none is given: `--` arguments, or two or more
// arguments that all name files.
bool UsesOptions(int argc, char** argv) {
    bool allFiles = argc > 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0) return true;
        if (!host::IsRegularFile(argv[i])) allFiles = false;
    }
    return allFiles;
}

}  // namespace

int main(int argc, char** argv) {
    StartOptions options;
    bool withOptions = UsesOptions(argc, argv);
    if (withOptions) {
        std::string error;
        if (!ParseStartOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    if (options.help) {
        PrintHelp();
        return 0;
    }
    if (options.version) {
        std::printf("zoetrix %s\n", ZOETRIX_VERSION);
        return 0;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr, "zoetrix: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        return 1;
    }
    std::string handOver;
    std::string line;
    if (withOptions) {
        SetStartOptions(&options);
        const std::string first = options.files.empty() ? std::string() : options.files.front();
        // The line WinMain reads cannot carry a name with blanks: that one comes as a drop.
        if (first.find(' ') != std::string::npos) {
            handOver = first;
        } else if (!first.empty()) {
            line = options.letters.empty() ? first : first + " " + options.letters;
        }
    } else {
        handOver = NameWithBlanks(argc, argv);
        line = handOver.empty() ? CommandLine(argc, argv) : std::string();
    }
    qtbackend::QtSession desktop(argc, argv);
    // Asked to end by a signal, the player closes as File > Exit closes it: playback stopped
    // and the settings saved. A dialog or box that is up would hold the close back, so it is
    // cancelled first.
    qtbackend::StopSignals stop([] {
        platform::input::EndModals();
        if (g_hwndMain != 0) PostMessage(g_hwndMain, WM_COMMAND, IDM_EXIT, 0);
    });
    if (!handOver.empty()) DropOnceShown(handOver);
    platform::SetProgramExports({{"MainWndProc", MainWndProc}});
    platform::ProgramInstance instance = platform::StartProgramInstance();
    // WinMain makes the main window; the bridge looks it up for each request.
    qtbackend::PeerBridge peers(instance.instance, [] { return g_hwndMain; });
    if (!peers.Connected()) std::fprintf(stderr, "zoetrix: %s; running without peers\n", peers.Problem().c_str());
    qtbackend::MprisBridge media(instance.instance, {PlayerNow, PostCommand, PostOrder, OpenFromBus});
    // Without a bus the peer bridge has said so already.
    if (peers.Connected() && !media.Connected())
        std::fprintf(stderr, "zoetrix: %s; running without media controls\n", media.Problem().c_str());
    int result = WinMain(instance.instance, instance.previous, line.data(), SW_SHOWNORMAL);
    platform::EndProgramInstance(instance);
    // WinMain gives 0 both at a normal end and when it could not make its window.
    if (g_hwndMain == 0) {
        std::fprintf(stderr, "zoetrix: the window could not be made\n");
        return 1;
    }
    return result;
}

// zoetrix-peer: asks a running Zoetrix player, over the D-Bus session bus, who it is, the size
// of its animation, its palette, or the picture it shows.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/zoetrix-peer/commands.h"

namespace {

constexpr const char* kUsage =
    "usage: zoetrix-peer [--dest NAME] identify | size | palette | snapshot OUT.bmp\n"
    "Asks a running Zoetrix player over the D-Bus session bus.\n"
    "  --dest NAME   the player's bus name (default org.zoetrix.Zoetrix; later players\n"
    "                are org.zoetrix.Zoetrix.pid<PID>)\n"
    "  identify      text: and player_window: from the player's call back, callbacks:\n"
    "  size          width: and height: of the animation\n"
    "  palette       handle: of the logical palette (0 on RGB displays), entries:\n"
    "  snapshot OUT  writes the frame shown as an 8-bit BMP (24-bit for hi-colour files);\n"
    "                file:, width:, height:\n"
    "  --version     the version\n"
    "Exit status: 0 done, 1 the player could not be asked or refused, 2 bad arguments.\n";

struct Request {
    std::string destination = zpeer::kPlayerService;
    std::string command;
    std::string out;
};

// libdbus aborts the program on a malformed name, so it is checked here: a unique name
// (":1.42") or dot-separated elements of letters, digits, '_' and '-', not starting with a digit.
bool IsBusName(const std::string& name) {
    if (name.size() < 3 || name.size() > 255) return false;
    bool unique = name[0] == ':';
    std::size_t elements = 0;
    std::size_t start = unique ? 1 : 0;
    for (std::size_t i = start; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '.') {
            char c = name[i];
            bool digit = c >= '0' && c <= '9';
            bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
            if (!word && !digit) return false;
            if (digit && i == start && !unique) return false;
            continue;
        }
        if (i == start) return false;  // an empty element
        ++elements;
        start = i + 1;
    }
    return elements >= 2;
}

// Empty when the arguments make a request; otherwise what is wrong with them.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    std::size_t i = 0;
    if (i < args.size() && args[i] == "--dest") {
        if (i + 1 >= args.size()) return "--dest needs a bus name";
        request.destination = args[i + 1];
        if (!IsBusName(request.destination)) return "not a bus name: '" + request.destination + "'";
        i += 2;
    }
    if (i >= args.size()) return "no command (identify, size, palette or snapshot OUT.bmp)";
    request.command = args[i++];
    if (request.command == "snapshot") {
        if (i >= args.size()) return "snapshot needs the file to write";
        request.out = args[i++];
    } else if (request.command != "identify" && request.command != "size" && request.command != "palette") {
        return "unknown command '" + request.command + "'";
    }
    if (i != args.size()) return "unexpected '" + args[i] + "'";
    return {};
}

int Run(const Request& request) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return zpeer::Fail("no D-Bus session bus: " + bus.lastError().message().toStdString());
    zpeer::PlayerClient player(bus, QString::fromStdString(request.destination));
    if (request.command == "identify") return zpeer::Identify(player);
    if (request.command == "size") return zpeer::Size(player);
    if (request.command == "palette") return zpeer::Palette(player);
    return zpeer::Snapshot(player, request.out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("zoetrix-peer %s\n", ZOETRIX_VERSION);
        return 0;
    }
    Request request;
    if (std::string problem = Parse(args, request); !problem.empty()) {
        std::fprintf(stderr, "zoetrix-peer: %s (see --help)\n", problem.c_str());
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Qt hands a refused call's error between its threads as these types; unregistered, it
    // warns on stderr.
    qRegisterMetaType<QDBusError>();
    qRegisterMetaType<QDBusMessage>();
    return Run(request);
}

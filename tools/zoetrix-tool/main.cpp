/*
 * Runs the subcommand named by the first argument and returns its exit code. main answers the help
 * and version options itself, looks up anything else in Commands() and passes the function found
 * the arguments after the name. Exit code 2 stands for a missing or unknown command, while Fail,
 * which the commands share, gives 1.
 */
#include <cstdio>
#include <cstring>
#include <map>

#include "tools/zoetrix-tool/commands.h"

namespace {

using Command = int (*)(const Args&);

const std::map<std::string, Command>& Commands() {
    // Static, so each call returns the same map: main compares an iterator from one call with
    // end() from another, which is valid only within one container.
    static const std::map<std::string, Command> commands = {
        {"info", RunInfo},
        {"export", RunExport},
        {"bench", RunBench},
        {"play", RunPlay},
        {"thumbnail", RunThumbnail},
    };
    return commands;
}

int Usage(FILE* out) {
    std::fprintf(out,
                 "usage: zoetrix-tool COMMAND FILE [options]\n"
                 "  info FILE [--frames]\n"
                 "                 header fields and chunk counts; --frames: one line per frame\n"
                 "  export FILE --out DIR [--width W] [--format png|raw|rgb] [--palette-device] [--frames K]\n"
                 "                 [--transparent INDEX]\n"
                 "                 the frame buffer after each frame\n"
                 "  export FILE --format gif --out OUT.gif [--width W] [--palette-device]\n"
                 "                 one pass as an animated GIF that loops\n"
                 "  export FILE --format webp --out OUT.webp [--width W] [--transparent INDEX]\n"
                 "                 one pass as a lossless animated WebP that loops, ms timing\n"
                 "  bench FILE [--width W] [--loops L] [--palette-device]\n"
                 "                 decoding and drawing speed without waits\n"
                 "  play FILE [--width W] [--seconds S]\n"
                 "                 real-time playback on a window in memory: timing and processor use\n"
                 "  thumbnail FILE OUT.png [--size N] [--transparent INDEX]\n"
                 "                 a PNG of the first frame with a picture, N (256) on its longer side\n"
                 "  --version      the version\n");
    // Help that was asked for is a success; the same text on stderr answers a wrong call.
    return out == stdout ? 0 : 2;
}

}  // namespace

int Fail(const std::string& message) {
    std::fprintf(stderr, "zoetrix-tool: %s\n", message.c_str());
    return 1;
}

int main(int argc, char** argv) {
    // Must come first, as the tests below read argv[1].
    if (argc < 2) return Usage(stderr);
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) return Usage(stdout);
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("zoetrix-tool %s\n", ZOETRIX_VERSION);
        return 0;
    }
    auto it = Commands().find(argv[1]);
    if (it == Commands().end()) {
        std::fprintf(stderr, "zoetrix-tool: unknown command '%s'\n", argv[1]);
        return 2;
    }
    // argc is at least 2 here, so the range is valid; with no further arguments it is empty.
    return it->second(Args(argv + 2, argv + argc));
}

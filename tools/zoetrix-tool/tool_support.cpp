/*
 * Turns command-line words into option values, opens a file on a player and sizes the surface its
 * frames go to. The player must be open before ToolClient or CannotShow is called, as both work
 * from its picture size. Failures come back as one line of text for the caller to print: OpenFlic
 * has the file read a second time to find its reason, while CannotShow needs only the sizes the
 * player holds.
 */
#include "tools/zoetrix-tool/tool_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

OffscreenClient ToolClient(int width, const FlicPlayer& player, bool paletteDevice) {
    constexpr long kMaxSurfaceRows = 2048;
    // A 320 x 200 picture at width 640 gives 640 * 200 / 320 = 400 rows. A picture without width
    // gives 0, which the clamp below raises to 1.
    long rows = player.flicWidth > 0 ? static_cast<long>(width) * player.flicHeight / player.flicWidth : 0;
    // Stretched rows (--aspect) are all drawn too.
    if (!player.aspect.Square()) rows = PictureHeight(width, player.flicWidth, player.flicHeight, player.aspect);
    return {.width = width, .height = static_cast<int>(std::clamp(rows, 1L, kMaxSurfaceRows)), .paletteDevice = paletteDevice};
}

namespace {

// What keeps a file the player would not open from being a FLIC it can play.
std::string WhyNotOpened(const std::string& path) {
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing path can set `error` as well, so this test has to come before the general one.
    if (status.type() == std::filesystem::file_type::not_found) return "No such file";
    if (error) return "cannot look at it: " + error.message();
    // Opening a folder for reading can succeed, so it is ruled out before the stream is tried.
    if (std::filesystem::is_directory(status)) return "a folder, not a FLIC file";
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::string("unreadable: ") + std::strerror(errno);
    unsigned char head[kFlicHeaderSize];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() < static_cast<std::streamsize>(sizeof head))
        return "not a FLIC file: " + std::to_string(in.gcount()) + " bytes, shorter than the 128-byte header";
    char magic[8];
    // Low byte first: 0x12 then 0xAF reads as 0xAF12.
    int value = head[4] | head[5] << 8;
    std::snprintf(magic, sizeof magic, "0x%04X", value);
    if (value == kDtaMagic)
        return "its depth " + std::to_string(head[12] | head[13] << 8) + " is none of 8, 15, 16 or 24";
    return std::string("not a FLIC file: its magic is ") + magic + ", not 0xAF11 (FLI), 0xAF12 (FLC) or 0xAF44 (DTA)";
}

}  // namespace

bool OpenFlic(FlicPlayer& player, const std::string& command, const std::string& path, std::string& why) {
    if (player.Open(path.c_str()) != 0) return true;
    why = command + ": '" + path + "': " + WhyNotOpened(path);
    return false;
}

// Call it only after attaching has failed: the last message is reached by elimination, not by a
// test of its own.
std::string CannotShow(const FlicPlayer& player, const std::string& command, const std::string& path, int width) {
    // The header's own numbers: past 32767 they are what the file says, not the signed fields.
    std::string size = std::to_string(player.header.width) + " x " + std::to_string(player.header.height);
    std::string what = command + ": '" + path + "': ";
    if (player.flicWidth < 1 || player.flicHeight < 1) return what + "its size " + size + " cannot be shown";
    // The check above keeps this from dividing by zero. A 10 x 600 picture at width 640 comes to
    // 38400 rows, over the limit.
    double rows = static_cast<double>(width) / player.flicWidth * player.flicHeight;
    if (rows > 0x7FFF)
        return what + "at width " + std::to_string(width) + " its " + size + " picture would be " +
               std::to_string(static_cast<long>(rows)) + " rows high, more than the player can show (32767)";
    return what + "no memory for a frame buffer of its " + size + " picture at width " + std::to_string(width);
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // For "12x" `end` stops at the x, so the text is refused; an empty text would pass that test
    // and needs its own. `value` is overwritten even when the result is false.
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

// `file` must come in empty, since a filled one marks a second name as unexpected. Options are
// stored as they are met, so those before a bad argument stay set.
bool ParseOptions(const std::vector<std::string>& args, std::initializer_list<Option> options, std::string& file,
                  std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const Option* match = nullptr;
        for (const Option& o : options)
            if (arg == o.name) match = &o;
        if (match == nullptr) {
            if (arg.starts_with("--") || !file.empty()) {
                error = "unexpected '" + arg + "'";
                return false;
            }
            file = arg;
            continue;
        }
        if (match->flag != nullptr) {
            *match->flag = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = arg + " wants a value";
            return false;
        }
        // The next word is taken as the value even if it starts with "--".
        const std::string& value = args[++i];
        if (match->text != nullptr) {
            *match->text = value;
        } else if (!ParseNumber(value, match->low, match->high, *match->number)) {
            error = arg + " wants " + std::to_string(match->low) + " ... " + std::to_string(match->high);
            return false;
        }
    }
    if (file.empty()) error = "no FILE given";
    return !file.empty();
}

double ProcessorSeconds() {
    rusage usage{};
    // Counts all threads of the process together, so the sum can grow faster than the clock.
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

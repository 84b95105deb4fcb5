#include "tools/flicgen/command_line.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

#include "tools/flicgen/flic_writer.h"

namespace flicgen {
namespace {

constexpr const char* kUsage =
    "usage: flicgen [options] OUT\n"
    "Writes a procedural FLIC animation (moving balls, a scrolling band, palette cycling)\n"
    "followed by its ring frame. The same options always give the same file.\n"
    "  --variant fli|flc   FLI (0xAF11, COLOR_64, DELTA_FLI) or FLC (0xAF12, COLOR_256,\n"
    "                      DELTA_FLC); default flc\n"
    "  --width W           1 ... 1280, default 320\n"
    "  --height H          1 ... 1024, default 200\n"
    "  --frames N          0 ... 65535, not counting the ring frame; default 120.\n"
    "                      0 writes the header (and prefix) only: no frame, no ring frame\n"
    "  --speed S           frame period as stored: FLC in ms, 0 ... 4294967295\n"
    "                      (default 70); FLI in 1/70 s, 0 ... 65535 (default 5)\n"
    "  --seed K            0 ... 4294967295, default 1\n"
    "  --prefix            FLC only: a prefix chunk before frame 0 (oframe1 passes over it)\n"
    "  --black-every K     frames K, 2K, ... below N are BLACK chunks; 0 (default) never\n"
    "  --palette-effect cycle|fade\n"
    "                      frames after frame 0 keep its picture and hold only a palette\n"
    "                      chunk: the backdrop's colours turn (cycle), or every colour\n"
    "                      fades to black and back over the loop (fade); default none\n"
    "  --audio-chunks      sound: an audio chunk (0xAAAA, 8-bit mono) before each frame,\n"
    "                      one frame period long, a tone of its own per frame\n"
    "  --audio-rate R      1 ... 65535 samples per second, default 22050\n"
    "  --version           the version\n"
    "Prints file:, variant:, frames:, width:, height:, speed:, file_size:.\n"
    "Exit status: 0 written, 1 OUT could not be written, 2 bad arguments.\n";

struct Request {
    FlicOptions options;
    std::string path;
    bool help = false;
    bool version = false;
    bool speedGiven = false;  // the default speed depends on the variant
};

std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t min, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
    return value;
}

struct NumberOption {
    const char* name;
    std::uint64_t min, max;
    void (*apply)(Request&, std::uint64_t);
};

const NumberOption kNumberOptions[] = {
    {"--width", 1, kMaxWidth, [](Request& r, std::uint64_t v) { r.options.width = static_cast<int>(v); }},
    {"--height", 1, kMaxHeight, [](Request& r, std::uint64_t v) { r.options.height = static_cast<int>(v); }},
    {"--frames", 0, kMaxFrames, [](Request& r, std::uint64_t v) { r.options.frames = static_cast<int>(v); }},
    {"--speed", 0, 0xFFFFFFFF,
     [](Request& r, std::uint64_t v) {
         r.options.speed = static_cast<std::uint32_t>(v);
         r.speedGiven = true;
     }},
    {"--seed", 0, 0xFFFFFFFF, [](Request& r, std::uint64_t v) { r.options.seed = static_cast<std::uint32_t>(v); }},
    {"--audio-rate", 1, 65535,
     [](Request& r, std::uint64_t v) { r.options.audioRate = static_cast<std::uint32_t>(v); }},
    {"--black-every", 0, kMaxFrames,
     [](Request& r, std::uint64_t v) { r.options.blackEvery = static_cast<int>(v); }},
};

// Applies one option that takes a value; returns an empty string or the reason it is bad.
std::string ApplyValue(Request& request, const std::string& name, const std::string& value) {
    if (name == "--variant") {
        if (value != "fli" && value != "flc") return "--variant must be fli or flc, not '" + value + "'";
        request.options.variant = value == "fli" ? FlicVariant::Fli : FlicVariant::Flc;
        return {};
    }
    if (name == "--palette-effect") {
        if (value != "cycle" && value != "fade" && value != "none")
            return "--palette-effect must be cycle, fade or none, not '" + value + "'";
        request.options.paletteEffect = value == "cycle"  ? PaletteEffect::Cycle
                                        : value == "fade" ? PaletteEffect::Fade
                                                          : PaletteEffect::None;
        return {};
    }
    for (const NumberOption& option : kNumberOptions) {
        if (name != option.name) continue;
        const auto number = ParseNumber(value, option.min, option.max);
        if (!number)
            return name + " must be a whole number " + std::to_string(option.min) + " ... " +
                   std::to_string(option.max) + ", not '" + value + "'";
        option.apply(request, *number);
        return {};
    }
    return "unknown option " + name;
}

std::string Parse(const std::vector<std::string>& args, Request& request) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            request.help = true;
        } else if (arg == "--version") {
            request.version = true;
        } else if (arg == "--prefix") {
            request.options.prefix = true;
        } else if (arg == "--audio-chunks") {
            request.options.audioChunks = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            if (i + 1 == args.size()) return arg + " needs a value, or is unknown";
            if (std::string problem = ApplyValue(request, arg, args[++i]); !problem.empty()) return problem;
        } else if (request.path.empty()) {
            request.path = arg;
        } else {
            return "one output file only, got '" + request.path + "' and '" + arg + "'";
        }
    }
    if (request.help || request.version) return {};
    if (request.path.empty()) return "no output file given (flicgen --help)";
    if (!request.speedGiven) request.options.speed = request.options.variant == FlicVariant::Fli ? 5 : 70;
    return CheckOptions(request.options);
}

}  // namespace

int RunFlicgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request request;
    if (std::string problem = Parse(args, request); !problem.empty()) {
        err << "flicgen: " << problem << "\n";
        return 2;
    }
    if (request.help) {
        out << kUsage;
        return 0;
    }
    if (request.version) {
        out << "flicgen " << ZOETRIX_VERSION << "\n";
        return 0;
    }
    if (std::string problem = WriteFlicFile(request.options, request.path); !problem.empty()) {
        err << "flicgen: " << problem << "\n";
        return 1;
    }
    const FlicOptions& o = request.options;
    std::error_code ignored;
    out << "file: " << request.path << "\n"
        << "variant: " << (o.variant == FlicVariant::Fli ? "FLI" : "FLC") << "\n"
        << "frames: " << o.frames << "\n"
        << "width: " << o.width << "\n"
        << "height: " << o.height << "\n"
        << "speed: " << o.speed << "\n"
        << "file_size: " << std::filesystem::file_size(request.path, ignored) << "\n";
    return 0;
}

}  // namespace flicgen

/*
 * Turns the argument list into a Request, writes the file and reports the result as text and an
 * exit status. Parse walks the arguments once, handling plain switches itself and handing options
 * with a value to ApplyValue, which looks up numeric ones in a table. Defaults that depend on the
 * variant are filled in after the walk, and CheckOptions then judges the options as a whole.
 * Problems travel as strings, where an empty one means success, and RunFlicgen alone prints them.
 */
#include "tools/flicgen/command_line.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <ostream>

#include "tools/flicgen/flic_writer.h"

namespace flicgen {
namespace {

// The ranges and defaults in this text are typed by hand. A change to kNumberOptions, to
// ApplyValue or to the defaults in Parse has to be repeated here.
constexpr const char* kUsage =
    "usage: flicgen [options] OUT\n"
    "Writes a procedural FLIC animation (moving balls, a scrolling band, palette cycling)\n"
    "followed by its ring frame. The same options always give the same file.\n"
    "  --variant fli|flc|dta|flx|fli12\n"
    "                      FLI (0xAF11, COLOR_64, DELTA_FLI), FLC (0xAF12, COLOR_256,\n"
    "                      DELTA_FLC), DTA (0xAF44, hi-colour: DTA_BRUN, DTA_COPY, DTA_LC),\n"
    "                      FLX (0xAF12 depth 16, 15-bit pixels: BYTE_RUN, FLI_COPY, DELTA_FLC)\n"
    "                      or FLI with the 12-byte header (COLOR_256 in 6 bits, frame types\n"
    "                      0xF1FA and 0xF5FA, 5/70 s per frame); default flc\n"
    "  --depth 15|16|24    DTA: the pixels' depth; default 16\n"
    "  --frame-delays D,...\n"
    "                      FLC, DTA, FLX: frame k carries the k-th delay (cyclically) in ms\n"
    "                      as its own period; 0 keeps the header's\n"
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

// There is no default case, so a compiler can warn when a new variant is not named here. Flc
// leaves the switch and shares the final return.
const char* VariantName(FlicVariant variant) {
    switch (variant) {
        case FlicVariant::Fli: return "FLI";
        case FlicVariant::Dta: return "DTA";
        case FlicVariant::Flx: return "FLX";
        case FlicVariant::Fli12: return "FLI12";
        case FlicVariant::Flc: break;
    }
    return "FLC";
}

struct Request {
    FlicOptions options;
    std::string path;
    bool help = false;
    bool version = false;
    bool speedGiven = false;  // the default speed depends on the variant
    bool depthGiven = false;  // DTA's default depth is 16
};

// Takes plain decimal digits and nothing else. from_chars accepts no leading space or plus sign,
// and no minus for an unsigned type; a number too large for 64 bits comes back as an error, and
// "12x" fails because parsing stops before the end.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t min, std::uint64_t max) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || value < min || value > max) return std::nullopt;
    return value;
}

// One numeric option. The inclusive bounds are checked before apply runs, so apply may narrow the
// value without checking it again.
struct NumberOption {
    const char* name;
    std::uint64_t min, max;
    void (*apply)(Request&, std::uint64_t);
};

// A further numeric option needs only a row here, as ApplyValue searches this table by name.
const NumberOption kNumberOptions[] = {
    {"--width", 1, kMaxWidth, [](Request& r, std::uint64_t v) { r.options.width = static_cast<int>(v); }},
    {"--height", 1, kMaxHeight, [](Request& r, std::uint64_t v) { r.options.height = static_cast<int>(v); }},
    {"--frames", 0, kMaxFrames, [](Request& r, std::uint64_t v) { r.options.frames = static_cast<int>(v); }},
    {"--speed", 0, 0xFFFFFFFF,
     [](Request& r, std::uint64_t v) {
         r.options.speed = static_cast<std::uint32_t>(v);
         // Marks even an explicit 0 as given, so that Parse does not put the variant's default in
         // its place.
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
        static const std::pair<const char*, FlicVariant> kVariants[] = {
            {"fli", FlicVariant::Fli}, {"flc", FlicVariant::Flc}, {"dta", FlicVariant::Dta},
            {"flx", FlicVariant::Flx}, {"fli12", FlicVariant::Fli12}};
        for (const auto& [text, variant] : kVariants) {
            // The whole text must match, in lower case.
            if (value != text) continue;
            request.options.variant = variant;
            return {};
        }
        return "--variant must be fli, flc, dta, flx or fli12, not '" + value + "'";
    }
    if (name == "--depth") {
        // Comparing the text first leaves stoi only three possible inputs, so it cannot throw.
        if (value != "15" && value != "16" && value != "24") return "--depth must be 15, 16 or 24, not '" + value + "'";
        request.options.depth = std::stoi(value);
        request.depthGiven = true;
        return {};
    }
    if (name == "--frame-delays") {
        std::vector<std::uint16_t>& delays = request.options.frameDelays;
        // A repeated option replaces the earlier list instead of adding to it.
        delays.clear();
        // The test is <= so that an empty last piece is still parsed and refused. For "40," the
        // second round starts at 3, the length, and finds an empty number; an empty value fails
        // the same way. For "40,50" start ends at 6, past the length of 5, and the loop stops.
        for (std::size_t start = 0; start <= value.size();) {
            std::size_t end = value.find(',', start);
            if (end == std::string::npos) end = value.size();
            const auto delay = ParseNumber(value.substr(start, end - start), 0, 65535);
            if (!delay) return "--frame-delays wants whole numbers 0 ... 65535 between commas, not '" + value + "'";
            delays.push_back(static_cast<std::uint16_t>(*delay));
            start = end + 1;
        }
        return {};
    }
    if (name == "--palette-effect") {
        // "none" is accepted as well, so a later option can cancel an earlier effect.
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
    // Reached only when no branch and no table row knows the name.
    return "unknown option " + name;
}

// Fills request from the arguments and returns the first problem found, or an empty string. Later
// options overwrite earlier ones, while a second output path is an error.
std::string Parse(const std::vector<std::string>& args, Request& request) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help does not end the walk, so a bad argument elsewhere is still reported: "--help
        // --width x" fails with the width message.
        if (arg == "--help" || arg == "-h") {
            request.help = true;
        } else if (arg == "--version") {
            request.version = true;
        } else if (arg == "--prefix") {
            request.options.prefix = true;
        } else if (arg == "--audio-chunks") {
            request.options.audioChunks = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // With nothing after it, a known option and an unknown one look alike here, hence the
            // double wording. A lone "-" does not get this far and counts as the output path.
            if (i + 1 == args.size()) return arg + " needs a value, or is unknown";
            // The increment consumes the value, whatever it looks like: in "--seed --prefix" the
            // second word is taken as the seed and refused.
            if (std::string problem = ApplyValue(request, arg, args[++i]); !problem.empty()) return problem;
        } else if (request.path.empty()) {
            request.path = arg;
        } else {
            return "one output file only, got '" + request.path + "' and '" + arg + "'";
        }
    }
    // Comes before the path check, because help and version need no output file.
    if (request.help || request.version) return {};
    if (request.path.empty()) return "no output file given (flicgen --help)";
    // Has to wait until all arguments are read, since --variant may follow --speed or be missing.
    // The FLI family counts in 1/70 s and gets 5; the others count in milliseconds and get 70.
    if (!request.speedGiven) request.options.speed = FliFamily(request.options.variant) ? 5 : 70;
    if (!request.depthGiven && request.options.variant == FlicVariant::Dta) request.options.depth = 16;
    return CheckOptions(request.options);
}

}  // namespace

int RunFlicgen(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Request request;
    // Bad arguments end the run before anything is written.
    if (std::string problem = Parse(args, request); !problem.empty()) {
        err << "flicgen: " << problem << "\n";
        return 2;
    }
    // Help wins when --version is given too.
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
    // Selects the file_size overload that does not throw, so a failed size query cannot end the
    // program after the file has been written.
    std::error_code ignored;
    // Prints the options as finally used: speed shows the default when none was given, and frames
    // leaves out the ring frame.
    out << "file: " << request.path << "\n"
        << "variant: " << VariantName(o.variant) << "\n"
        << "frames: " << o.frames << "\n"
        << "width: " << o.width << "\n"
        << "height: " << o.height << "\n"
        << "speed: " << o.speed << "\n"
        << "file_size: " << std::filesystem::file_size(request.path, ignored) << "\n";
    return 0;
}

}  // namespace flicgen

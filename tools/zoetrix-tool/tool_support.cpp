#include "tools/zoetrix-tool/tool_support.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

std::unique_ptr<OffscreenDevice> MakeOffscreenDevice(int width, const FlicPlayer& player, bool paletteDevice) {
    constexpr long kMaxSurfaceRows = 2048;
    long rows = player.flicWidth > 0 ? static_cast<long>(width) * player.flicHeight / player.flicWidth : 0;
    auto device = std::make_unique<OffscreenDevice>();
    device->surface.Resize(width, static_cast<int>(std::clamp(rows, 1L, kMaxSurfaceRows)));
    device->surface.paletteDevice = paletteDevice;
    device->dc = gdi::CreateSurfaceDC(&device->surface);
    return device;
}

bool ParseNumber(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && value >= low && value <= high;
}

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
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

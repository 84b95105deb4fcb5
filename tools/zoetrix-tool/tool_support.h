// What the commands share: the device frames are drawn to, and number parsing.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "offscreen/offscreen_player.h"

// The offscreen client area that stands for a window `width` pixels wide. Its pixels are never
// read back, so its height is capped: a hostile header must not cost gigabytes of surface on
// top of the frame buffer.
OffscreenClient ToolClient(int width, const FlicPlayer& player, bool paletteDevice);

// Opens `path` on `player`. When it fails, `why` says so in one line for `command`: a missing
// file, one that cannot be read, or one that is not a FLIC.
bool OpenFlic(FlicPlayer& player, const std::string& command, const std::string& path, std::string& why);
// Why an opened animation could not be given a frame buffer at `width`, naming its size.
std::string CannotShow(const FlicPlayer& player, const std::string& command, const std::string& path, int width);

// A whole decimal number in [low, high].
bool ParseNumber(const std::string& text, long low, long high, long& value);

// One option of a command: a flag, a number in [low, high], or a text.
struct Option {
    const char* name;
    bool* flag = nullptr;
    long* number = nullptr;
    long low = 0, high = 0;
    std::string* text = nullptr;
};
inline Option Flag(const char* name, bool* flag) { return {name, flag}; }
inline Option Number(const char* name, long* number, long low, long high) {
    return {name, nullptr, number, low, high};
}
inline Option Text(const char* name, std::string* text) { return {name, nullptr, nullptr, 0, 0, text}; }

// The options and the one FILE of a command line; false with a one-line reason in `error`.
bool ParseOptions(const std::vector<std::string>& args, std::initializer_list<Option> options, std::string& file,
                  std::string& error);

// User and system processor time of this process so far.
double ProcessorSeconds();

// The player's own command-line options, beside the FILE [MT] line that WinMain reads:
//   --fullscreen, --rate R, --once, --frame K, --window-scale K, --integer, --aspect,
//   --help, --version, and several files, which form the list Next File and Previous File walk.
#pragma once

#include <string>
#include <vector>

struct StartOptions {
    bool help = false;
    bool version = false;
    bool fullScreen = false;
    bool once = false;
    bool integer = false;
    bool aspect = false;
    bool rateSet = false;
    int rateShift = 0;  // -3 ... 3: 1/8x ... 8x
    int frame = 0;  // 1-based as the caption counts; 0: not asked
    int windowHalves = -1;  // -1: not asked
    std::vector<std::string> files;  // in the order given
    std::string letters;  // M / T after the file, as in FILE [MT]
    bool any() const {
        return fullScreen || once || integer || aspect || rateSet || frame > 0 || windowHalves >= 0 || files.size() > 1;
    }
};

// Reads argv[1 ...]. False with `error` set (one line, naming the option) for an unknown option
// or a missing or bad value. Arguments that begin with "--" are options (up to a "--"); the
// others are files, but a last one of one or two of the letters M, T and - that names no file
// is FILE [MT]'s letters.
bool ParseStartOptions(const std::vector<std::string>& args, StartOptions& out, std::string& error);

// Puts the options in effect once WinMain has read the settings: the modes they name for this
// run, the file list, full screen and the frame to open paused at. Nothing when none was given.
void SetStartOptions(const StartOptions* options);
void ApplyStartOptions();

// The file after (step 1) or before (-1) `current` in the list given on the command line,
// wrapping round, into `found` (kPathSize bytes); false when there is no list or `current` is
// not in it.
bool StepFileList(const char* current, int step, char* found);

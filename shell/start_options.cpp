/*
 * Turns the argument vector into a StartOptions and later copies what it asks for into the
 * player's globals. Parsing touches no global, so a refused command line changes nothing in the
 * player. SetStartOptions keeps only the pointer: it must come before ApplyStartOptions, and the
 * object must live until that call returns. The file list is copied, and StepFileList walks that
 * copy from then on.
 */
#include "shell/start_options.h"

#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

const StartOptions* g_options = nullptr;
std::vector<std::string> g_fileList;

// Opening for reading is the test, so a file that exists but can't be opened counts as no file.
bool Names(const std::string& path) {
    HFILE file = _lopen(path.c_str(), OF_READ);
    if (file == HFILE_ERROR) return false;
    _lclose(file);
    return true;
}

bool AreLetters(const std::string& s) {
    return !s.empty() && s.size() <= 2 && s.find_first_not_of("MT-") == std::string::npos;
}

// The text must match a table entry exactly, so "1.0" is refused. The entry's index less 3 is the
// power of two: "1/4" at index 1 gives -2, "8" at index 6 gives 3.
bool Rate(const std::string& v, int& shift) {
    static const char* const kRates[][2] = {{"1/8", "0.125"}, {"1/4", "0.25"}, {"1/2", "0.5"}, {"1", "1"},
                                            {"2", "2"},       {"4", "4"},      {"8", "8"}};
    for (int i = 0; i < 7; ++i)
        if (v == kRates[i][0] || v == kRates[i][1]) {
            shift = i - 3;
            return true;
        }
    return false;
}

bool WindowScale(const std::string& v, int& halves) {
    if (v == "0.5" || v == "1/2") halves = 1;
    else if (v == "1") halves = 2;
    else if (v == "2") halves = 4;
    else if (v == "3") halves = 6;
    else return false;
    return true;
}

// Five digits at most keep atoi within int. The upper limit lets the number fit the 16-bit
// g_seekTo later. `frame` is written before the range check, so it can hold a refused number such
// as 0.
bool FrameNumber(const std::string& v, int& frame) {
    if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos) return false;
    frame = std::atoi(v.c_str());
    return frame >= 1 && frame <= 32767;
}

}  // namespace

bool ParseStartOptions(const std::vector<std::string>& args, StartOptions& out, std::string& error) {
    out = StartOptions{};
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        // A single dash doesn't make an option: "-T" lands among the files, where the check after
        // the loop may take it as letters.
        if (optionsEnd || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            out.files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (std::size_t eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inlineValue = true;
        }
        bool takesValue = arg == "--rate" || arg == "--frame" || arg == "--window-scale";
        if (takesValue && !inlineValue) {
            if (i + 1 >= args.size()) {
                error = "zoetrix: " + arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--rate --once" offers "--once"
            // as the rate, which is then refused.
            value = args[++i];
        } else if (!takesValue && inlineValue) {
            error = "zoetrix: " + arg + " takes no value";
            return false;
        }
        if (arg == "--help") out.help = true;
        else if (arg == "--version") out.version = true;
        else if (arg == "--fullscreen") out.fullScreen = true;
        else if (arg == "--once") out.once = true;
        else if (arg == "--integer") out.integer = true;
        else if (arg == "--aspect") out.aspect = true;
        else if (arg == "--rate") {
            if (!Rate(value, out.rateShift)) {
                error = "zoetrix: --rate takes 1/8, 1/4, 1/2, 1, 2, 4 or 8, not '" + value + "'";
                return false;
            }
            out.rateSet = true;
        } else if (arg == "--frame") {
            if (!FrameNumber(value, out.frame)) {
                error = "zoetrix: --frame takes a frame number from 1, not '" + value + "'";
                return false;
            }
        } else if (arg == "--window-scale") {
            if (!WindowScale(value, out.windowHalves)) {
                error = "zoetrix: --window-scale takes 0.5, 1, 2 or 3, not '" + value + "'";
                return false;
            }
        } else {
            error = "zoetrix: unknown option '" + arg + "'";
            return false;
        }
    }
    // With two arguments at least, a lone "MT" stays a file. An existing file called MT also stays
    // one.
    if (out.files.size() >= 2 && AreLetters(out.files.back()) && !Names(out.files.back())) {
        out.letters = out.files.back();
        out.files.pop_back();
    }
    return true;
}

void SetStartOptions(const StartOptions* options) { g_options = options; }

void ApplyStartOptions() {
    if (g_options == nullptr) return;
    const StartOptions& o = *g_options;
    // For this run: the settings keep what the user chose in the menus.
    if (o.once) g_playOnce = 1;
    // Shift 0 is a real request for normal speed, so rateSet rather than the shift tells whether a
    // rate was given.
    if (o.rateSet) g_rateShift = static_cast<std::int16_t>(o.rateShift);
    if (o.integer) g_integerFit = 1;
    if (o.aspect) g_correctAspect = 1;
    if (o.windowHalves >= 0) SetWindowScale(o.windowHalves);
    // A single file leaves the list empty, which makes StepFileList return false.
    g_fileList = o.files.size() > 1 ? o.files : std::vector<std::string>{};
    if (o.fullScreen) PostMessage(g_hwndMain, WM_COMMAND, IDM_FULLSCREEN, 0);
    if (o.frame > 0 && !o.files.empty()) {
        // Run opens the file paused there (clamped to its last frame).
        g_paused = 1;
        g_seekTo = static_cast<std::int16_t>(o.frame - 1);
    }
    ShowNavigationChecks(g_hwndMain);
    ShowViewChecks(g_hwndMain);
}

bool StepFileList(const char* current, int step, char* found) {
    int count = static_cast<int>(g_fileList.size());
    for (int i = 0; i < count; ++i) {
        if (g_fileList[static_cast<std::size_t>(i)] != current) continue;
        // Adding count before the second remainder keeps the index from going negative: with 3
        // files, i = 0 and step -1, it is (-1 + 3) % 3 = 2.
        const std::string& next = g_fileList[static_cast<std::size_t>(((i + step) % count + count) % count)];
        // A name of exactly kPathSize characters is refused too, since its terminator would not
        // fit.
        if (next.size() >= static_cast<std::size_t>(kPathSize)) return false;
        std::strcpy(found, next.c_str());
        return true;
    }
    return false;
}

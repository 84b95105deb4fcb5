// The words of File > Properties: what the file's header says and what a walk of its frames
// found, with the figures `zoetrix-tool info` prints (the same walk, the same date reading).
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "shell/window_procs.h"

namespace {

// Builds the properties text as newline-ended "Label: value" lines, appended one after another to
// a single string. PropertiesText fixes their order: it writes the file, format and speed lines
// itself and passes the same string to helpers for duration, dates, aspect and chunk counts.
// Format details come from the player and its header, the counted figures from the FileSummary.
// Each line is formatted in a 512-byte buffer, so a longer one is cut at 511 bytes but still gets
// its newline.
void Line(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Line(std::string& text, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    text += line;
    text += '\n';
}

// Characters, not bytes: names are UTF-8.
std::size_t Characters(const std::string& s) {
    std::size_t n = 0;
    // UTF-8 continuation bytes look like 10xxxxxx and are not counted, so the two bytes C3 A9 make
    // one character.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The byte where character `n` begins (s.size() past the end).
std::size_t ByteOfCharacter(const std::string& s, std::size_t n) {
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
        // n is tested before it is decremented, so 0 stops at the first lead byte, and the wrapped
        // value is never used because the loop ends there.
        if (n-- == 0) break;
    }
    return i;
}

void Duration(std::string& text, long long ms) {
    // Hundredths are cut, not rounded, and minutes do not roll over into hours: 83456 ms gives
    // 8345, shown as 1:23.45.
    long long cs = ms / 10;
    Line(text, "Duration: %lld:%02lld.%02lld (%lld ms)", cs / 6000, cs / 100 % 60, cs % 100, ms);
}

void Making(std::string& text, const FlicHeader& h, const char* variant) {
    if (h.magic != kFlcMagic) {
        Line(text, "Created, updated: not kept in %s headers", variant);
        return;
    }
    FlicMaking making = MakingOf(h);
    char created[32], updated[32];
    FlicDateText(making.created, created);
    FlicDateText(making.updated, updated);
    Line(text, "Created: %s", created);
    Line(text, "Updated: %s", updated);
    Line(text, "Creator: 0x%08lx", static_cast<unsigned long>(making.creator));
    Line(text, "Updater: 0x%08lx", static_cast<unsigned long>(making.updater));
}

void Aspect(std::string& text, const FlicHeader& h, const char* variant) {
    PixelAspect shown = FileAspect(h);
    FlicMaking making = MakingOf(h);
    // One zero field is enough to make the stored ratio unusable; the next branch then prints it
    // beside the ratio taken instead.
    if (h.magic == kFlcMagic && making.aspectX != 0 && making.aspectY != 0)
        Line(text, "Aspect: %u:%u", making.aspectX, making.aspectY);
    else if (h.magic == kFlcMagic)
        Line(text, "Aspect: %u:%u, taken as %d:%d", making.aspectX, making.aspectY, shown.num, shown.den);
    else
        Line(text, "Aspect: not in %s headers, taken as %d:%d", variant, shown.num, shown.den);
}

void Chunks(std::string& text, const FileSummary& summary) {
    std::string counts;
    for (auto [type, count] : summary.chunkCounts) {
        char one[48];
        const char* name = ChunkName(type);
        if (name != nullptr) std::snprintf(one, sizeof one, "%s %ld", name, count);
        else std::snprintf(one, sizeof one, "type %u %ld", type, count);
        if (!counts.empty()) counts += ", ";
        counts += one;
    }
    Line(text, "Chunks: %s", counts.empty() ? "none" : counts.c_str());
}

}  // namespace

std::string ShortenedName(const std::string& name, std::size_t most) {
    std::size_t length = Characters(name);
    // Below 3 there is no room for a start, the ellipsis and an end, so the name comes back whole
    // even if it is longer than asked. Past this check length exceeds tail, so the subtraction
    // below cannot wrap.
    if (most < 3 || length <= most) return name;
    // The start and the end, the end (the extension, a number) a little the longer.
    std::size_t head = (most - 1) / 2, tail = most - 1 - head;
    // With most = 10, head is 4 and tail 5: "abcdefghij.flc" becomes "abcd…j.flc", ten characters.
    // Cutting at character starts keeps multi-byte characters whole.
    return name.substr(0, ByteOfCharacter(name, head)) + "\u2026" + name.substr(ByteOfCharacter(name, length - tail));
}

// The limit `most` counts characters and applies to the file name and the folder separately; 0
// leaves both at full length.
std::string PropertiesText(const char* path, const FlicPlayer& player, const FileSummary& summary, std::size_t most) {
    std::string text;
    const char* slash = std::strrchr(path, '/');
    std::string name = slash != nullptr ? slash + 1 : path;
    Line(text, "File: %s", (most != 0 ? ShortenedName(name, most) : name).c_str());
    if (slash != nullptr) {
        // The range stops before the slash, so "/clips/a.flc" gives "/clips"; for "/a.flc" it
        // would be empty, hence the explicit root.
        std::string folder = slash == path ? "/" : std::string(path, slash);
        Line(text, "Folder: %s", (most != 0 ? ShortenedName(folder, most) : folder).c_str());
    }
    const FlicHeader& h = player.header;
    Line(text, "Variant: %s", VariantName(player.variant));
    Line(text, "Size: %u x %u", h.width, h.height);
    int depth = PixelDepth(player.pixels);
    if (player.HiColour()) Line(text, "Depth: %d bits a pixel, no palette", depth);
    else Line(text, "Depth: %d bits a pixel, 256 colours", depth);
    Line(text, "Frames: %d frame%s", h.frames, h.frames == 1 ? "" : "s");
    // A speed of 0 would divide by zero and is shown as 0.00 frames/s; 70 ms gives 14.29.
    double fps = h.speed != 0 ? 1000.0 / h.speed : 0.0;
    if (summary.ownDelays > 0)
        Line(text, "Speed: %lu ms (%.2f frames/s); %ld frames have their own", static_cast<unsigned long>(h.speed), fps,
             summary.ownDelays);
    else
        Line(text, "Speed: %lu ms (%.2f frames/s)", static_cast<unsigned long>(h.speed), fps);
    Duration(text, summary.durationMs);
    Line(text, "File size: %ld bytes", summary.fileSize);
    Making(text, h, VariantName(player.variant));
    Aspect(text, h, VariantName(player.variant));
    // Files without sound get no line here, so the number of lines varies between files.
    if (player.audio.Present())
        Line(text, "Sound: %lu Hz, 8-bit mono", static_cast<unsigned long>(player.audio.rate));
    Chunks(text, summary);
    return text;
}

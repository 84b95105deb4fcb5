#include "platform/user/file_filter.h"

namespace platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// `*` and `?` over the whole of `text`; backtracks only to the last star, so it is linear in
// practice and quadratic at worst, on names of at most a few hundred characters.
bool Wildcard(std::string_view pattern, std::string_view text) {
    std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || Lower(pattern[p]) == Lower(text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool PatternMatches(std::string_view pattern, std::string_view name) {
    std::size_t patternDot = pattern.rfind('.');
    if (patternDot == std::string_view::npos) return Wildcard(pattern, name);
    std::size_t nameDot = name.rfind('.');
    std::string_view base = nameDot == std::string_view::npos ? name : name.substr(0, nameDot);
    std::string_view extension = nameDot == std::string_view::npos ? std::string_view() : name.substr(nameDot + 1);
    return Wildcard(pattern.substr(0, patternDot), base) && Wildcard(pattern.substr(patternDot + 1), extension);
}

}  // namespace

bool FileFilterMatches(std::string_view patterns, std::string_view name) {
    while (!patterns.empty()) {
        std::size_t end = patterns.find(';');
        std::string_view pattern = patterns.substr(0, end);
        // Blanks around a pattern are not part of it.
        while (!pattern.empty() && pattern.front() == ' ') pattern.remove_prefix(1);
        while (!pattern.empty() && pattern.back() == ' ') pattern.remove_suffix(1);
        if (!pattern.empty() && PatternMatches(pattern, name)) return true;
        if (end == std::string_view::npos) break;
        patterns.remove_prefix(end + 1);
    }
    return false;
}

}  // namespace platform

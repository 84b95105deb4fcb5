/*
 * Splits resource text into lines of tokens. Tokenize cuts at newlines and TokenizeLine at blanks,
 * keeping quoted texts whole. Lines without tokens are dropped, so each returned Line has at least
 * one, and a single unclosed quote fails the whole text.
 */
#include "platform/user/text_tokens.h"

#include <charconv>

namespace resource_text {
namespace {

// Reads a quoted text starting after its opening quote; false when the line ends first.
bool ReadQuoted(std::string_view line, std::size_t& i, std::string& out) {
    while (i < line.size()) {
        char c = line[i++];
        if (c == '"') return true;
        // A backslash makes the next character literal, so \" does not end the text; only \t is
        // translated, to a tab.
        if (c == '\\' && i < line.size()) {
            c = line[i++];
            if (c == 't') c = '\t';
        }
        out += c;
    }
    return false;
}

std::optional<Line> TokenizeLine(std::string_view line) {
    Line tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') { ++i; continue; }
        // Starts a comment only where a token could begin: a#b stays one token.
        if (c == '#') break;
        Token token;
        if (c == '"') {
            ++i;
            token.quoted = true;
            if (!ReadQuoted(line, i, token.text)) return std::nullopt;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

std::optional<std::vector<Line>> Tokenize(std::string_view text) {
    std::vector<Line> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        auto tokens = TokenizeLine(line);
        if (!tokens) return std::nullopt;
        if (!tokens->empty()) lines.push_back(std::move(*tokens));
    }
    return lines;
}

std::optional<int> Number(const Token& token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    int value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The whole token must be a number that fits an int: "-5" passes, "12x" and "+5" do not.
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

}  // namespace resource_text

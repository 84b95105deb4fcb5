// The line tokenizer of the resource text format: words and "quoted texts" (\" \\ and \t inside),
// '#' to the end of the line outside quotes is a comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace resource_text {

struct Token {
    std::string text;
    bool quoted = false;
};
using Line = std::vector<Token>;

// The non-empty lines of `text`, or nothing when a quote is left open.
std::optional<std::vector<Line>> Tokenize(std::string_view text);
// A whole decimal number (an optional '-' then digits), or nothing.
std::optional<int> Number(const Token& token);

}  // namespace resource_text

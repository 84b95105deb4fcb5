/*
 * Formats text for the %d, %u, %x, %X and %s conversions, with '-' and '0' flags, a width and an
 * optional 'l'. For each '%', wsprintf has ReadDirective parse the form, Convert fetch the
 * argument and Pad widen the text. Output collects in a string and reaches the caller's buffer
 * only at the end, cut to kMaxOutput.
 */
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/win16.h"

namespace {

constexpr std::size_t kMaxOutput = 1024;  // with the terminating zero

struct Directive {
    bool left = false;
    bool zero = false;
    int width = 0;
    char conversion = 0;
};

// Reads flags, width, 'l' and the conversion after a '%'; false for a form we do not know.
bool ReadDirective(const char*& f, Directive& directive) {
    for (; *f == '-' || *f == '0'; ++f) (*f == '-' ? directive.left : directive.zero) = true;
    // A leading 0 was already taken as a flag, so "%05d" gives zero and width 5. The cap keeps a
    // long run of digits from overflowing: 999 ends as 256.
    for (; *f >= '0' && *f <= '9'; ++f) directive.width = std::min(directive.width * 10 + (*f - '0'), 256);
    if (*f == 'l') ++f;  // LONG is as wide as int here
    directive.conversion = *f;
    return directive.conversion == 'd' || directive.conversion == 'u' || directive.conversion == 'x' ||
           directive.conversion == 'X' || directive.conversion == 's';
}

// 16-bit int arguments arrive promoted to int; LONG is 32-bit, which is int here too.
std::string Convert(const Directive& directive, va_list& args) {
    // The longest number, -2147483648, takes 11 characters and the zero.
    char digits[16];
    switch (directive.conversion) {
        case 's': {
            const char* s = va_arg(args, const char*);
            return s != nullptr ? s : "(null)";
        }
        case 'd': std::snprintf(digits, sizeof digits, "%d", va_arg(args, int)); break;
        case 'u': std::snprintf(digits, sizeof digits, "%u", va_arg(args, unsigned)); break;
        case 'x': std::snprintf(digits, sizeof digits, "%x", va_arg(args, unsigned)); break;
        default: std::snprintf(digits, sizeof digits, "%X", va_arg(args, unsigned)); break;
    }
    return digits;
}

std::string Pad(std::string text, const Directive& directive) {
    // The width is a minimum; longer text is never cut.
    if (static_cast<int>(text.size()) >= directive.width) return text;
    std::size_t fill = directive.width - text.size();
    if (directive.left) return text + std::string(fill, ' ');
    if (directive.zero && directive.conversion != 's') {
        // Zeros go after a minus sign: -42 at width 5 becomes "-0042".
        std::size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
        return text.insert(sign, fill, '0');
    }
    return std::string(fill, ' ') + text;
}

}  // namespace

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    if (buffer == nullptr || format == nullptr) return 0;
    std::string out;
    va_list args;
    va_start(args, format);
    for (const char* f = format; *f != '\0' && out.size() < kMaxOutput; ++f) {
        if (*f != '%') {
            out += *f;
        } else if (f[1] == '%') {
            out += '%';
            ++f;
        } else {
            const char* start = f++;
            Directive directive;
            if (ReadDirective(f, directive)) {
                // `f` rests on the conversion letter, and the loop's own step moves past it.
                out += Pad(Convert(directive, args), directive);
                continue;
            }
            // Not a form we know: it stands as written.
            out.append(start, f);
            // Leaves before the loop's step would carry `f` beyond the terminating zero.
            if (*f == '\0') break;
            out += *f;
        }
    }
    va_end(args);
    // The last piece may have run over the limit. The buffer must hold up to 1024 bytes; the
    // returned length leaves out the zero.
    if (out.size() > kMaxOutput - 1) out.resize(kMaxOutput - 1);
    std::copy(out.begin(), out.end(), buffer);
    buffer[out.size()] = '\0';
    return static_cast<int>(out.size());
}

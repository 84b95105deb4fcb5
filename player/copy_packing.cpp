#include "player/copy_packing.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// A packed copy is a list of pieces: a 16-bit literal length, those bytes, a 16-bit run length
// and, for a run, its byte. A run must pay for its four bytes of lengths and then some.
namespace {

constexpr std::size_t kMinRun = 16;
// Runs are looked for every kStep bytes: any run of 2 x kStep - 1 bytes or more is found.
constexpr std::size_t kStep = 8;
constexpr std::size_t kMaxPiece = 0xFFFF;

class Packer {
public:
    Packer(BYTE* out, std::size_t room) : out_(out), room_(room) {}
    bool Piece(const BYTE* literal, std::size_t length, std::size_t run, BYTE value) {
        while (length > kMaxPiece) {
            if (!Emit(literal, kMaxPiece, 0, 0)) return false;
            literal += kMaxPiece;
            length -= kMaxPiece;
        }
        while (run > kMaxPiece) {
            if (!Emit(literal, length, kMaxPiece, value)) return false;
            length = 0;
            run -= kMaxPiece;
        }
        return Emit(literal, length, run, value);
    }
    std::size_t Size() const { return at_; }

private:
    bool Emit(const BYTE* literal, std::size_t length, std::size_t run, BYTE value) {
        std::size_t need = 4 + length + (run > 0 ? 1 : 0);
        if (room_ - at_ < need) return false;
        Put16(length);
        if (length > 0) std::memcpy(out_ + at_, literal, length);
        at_ += length;
        Put16(run);
        if (run > 0) out_[at_++] = value;
        return true;
    }
    void Put16(std::size_t v) {
        out_[at_++] = static_cast<BYTE>(v & 0xFF);
        out_[at_++] = static_cast<BYTE>(v >> 8);
    }
    BYTE* out_;
    std::size_t room_;
    std::size_t at_ = 0;
};

std::size_t Get16(const BYTE* p) { return static_cast<std::size_t>(p[0]) | static_cast<std::size_t>(p[1]) << 8; }

}  // namespace

std::size_t PackBytes(const BYTE* in, std::size_t size, BYTE* out, std::size_t room) {
    Packer packer(out, room);
    std::size_t literal = 0;  // start of the bytes not yet packed
    std::size_t at = 0;
    // One compare every kStep bytes finds where a long run may be; only there is it measured.
    while (at + kStep < size) {
        if (in[at] != in[at + kStep]) {
            at += kStep;
            continue;
        }
        BYTE value = in[at];
        std::size_t start = at, end = at + 1;
        while (start > literal && in[start - 1] == value) --start;
        // Eight bytes a step along the run: most of a cartoon's frame is runs.
        const std::uint64_t pattern = value * std::uint64_t{0x0101010101010101};
        for (std::uint64_t word = pattern; end + 8 <= size; end += 8) {
            std::memcpy(&word, in + end, 8);
            if (word != pattern) break;
        }
        while (end < size && in[end] == value) ++end;
        if (end - start < kMinRun) {
            at += kStep;
            continue;
        }
        if (!packer.Piece(in + literal, start - literal, end - start, value)) return 0;
        literal = at = end;
    }
    if (!packer.Piece(in + literal, size - literal, 0, 0)) return 0;
    return packer.Size();
}

bool UnpackBytes(const BYTE* in, std::size_t packed, BYTE* out, std::size_t size) {
    std::size_t from = 0, to = 0;
    while (from < packed) {
        if (packed - from < 4) return false;
        std::size_t length = Get16(in + from);
        from += 2;
        if (packed - from < length + 2 || size - to < length) return false;
        std::memcpy(out + to, in + from, length);
        from += length;
        to += length;
        std::size_t run = Get16(in + from);
        from += 2;
        if (run == 0) continue;
        if (from >= packed || size - to < run) return false;
        std::memset(out + to, in[from++], run);
        to += run;
    }
    return to == size;
}

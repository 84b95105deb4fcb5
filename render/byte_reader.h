// Bounded reading of file bytes. A read past the end yields zeros and sets a sticky flag, so a
// decoder can never look outside the bytes it was given; it checks `overrun()` where a short
// body must stop the work.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteView {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

class ByteReader {
public:
    explicit ByteReader(ByteView view) : view_(view) {}

    std::uint8_t u8() {
        if (pos_ >= view_.size) return Overrun();
        return view_.data[pos_++];
    }
    std::int8_t s8() { return static_cast<std::int8_t>(u8()); }
    std::uint16_t u16le() {
        std::uint16_t lo = u8();
        return static_cast<std::uint16_t>(lo | (u8() << 8));
    }
    std::uint32_t u32le() {
        std::uint32_t lo = u16le();
        return lo | (static_cast<std::uint32_t>(u16le()) << 16);
    }
    void skip(std::size_t n) {
        if (n > remaining()) {
            pos_ = view_.size;
            overrun_ = true;
        } else {
            pos_ += n;
        }
    }
    // A checked sub-view of the next n bytes, shorter when fewer remain (and then overrun).
    ByteView take(std::size_t n) {
        std::size_t got = n > remaining() ? remaining() : n;
        ByteView part{view_.data + pos_, got};
        pos_ += got;
        if (got < n) overrun_ = true;
        return part;
    }

    std::size_t remaining() const { return view_.size - pos_; }
    std::size_t position() const { return pos_; }
    bool overrun() const { return overrun_; }

private:
    std::uint8_t Overrun() {
        overrun_ = true;
        return 0;
    }

    ByteView view_;
    std::size_t pos_ = 0;
    bool overrun_ = false;
};

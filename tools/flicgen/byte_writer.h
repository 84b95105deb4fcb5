// Little-endian appends to a growing byte vector, and in-place patches of earlier fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace flicgen {

using Bytes = std::vector<std::uint8_t>;

inline void Put8(Bytes& out, std::uint8_t v) { out.push_back(v); }

// Low byte first: 0xAF12 is stored as 12 AF.
inline void Put16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void Put32(Bytes& out, std::uint32_t v) {
    Put16(out, static_cast<std::uint16_t>(v));
    Put16(out, static_cast<std::uint16_t>(v >> 16));
}

// The bytes must not lie inside out itself, since growing the vector can move them during the
// insert.
inline void PutBytes(Bytes& out, std::span<const std::uint8_t> bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Overwrites two existing bytes and never grows the vector; at + 1 must be below out.size(), which
// is not checked.
inline void Patch16(Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Needs four existing bytes from at on.
inline void Patch32(Bytes& out, std::size_t at, std::uint32_t v) {
    Patch16(out, at, static_cast<std::uint16_t>(v));
    Patch16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace flicgen

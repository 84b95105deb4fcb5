// Numbers of the FLIC file format that the writer emits. Written out here rather than taken
// from the player's flic/flic_format.h on purpose: the round trip through the player then checks
// the two against each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flicgen {

// Fli and Flc: 8-bit. Dta (0xAF44) and Flx (0xAF12, depth 16) hold hi-colour pixels; Fli12 has
// the 12-byte header, 8-bit pixels and COLOR_256 in 6-bit components.
enum class FlicVariant { Fli, Flc, Dta, Flx, Fli12 };

inline constexpr bool HiColourVariant(FlicVariant v) { return v == FlicVariant::Dta || v == FlicVariant::Flx; }
// The variants of FLI's chunk family: 6-bit colours, DELTA_FLI, speed in 1/70 s.
inline constexpr bool FliFamily(FlicVariant v) { return v == FlicVariant::Fli || v == FlicVariant::Fli12; }

inline constexpr std::uint16_t kMagicFli = 0xAF11;
inline constexpr std::uint16_t kMagicFlc = 0xAF12;
inline constexpr std::uint16_t kMagicDta = 0xAF44;
inline constexpr std::uint16_t kFrameType = 0xF1FA;
inline constexpr std::uint16_t kOtherFrameType = 0xF5FA;  // 12-byte-header files use both
inline constexpr std::size_t kShortHeaderSize = 12;
inline constexpr std::uint16_t kPrefixType = 0xF100;
inline constexpr std::uint16_t kAudioType = 0xAAAA;  // size counts the samples only
inline constexpr std::size_t kAudioBlockSize = 10;  // five u16 after the chunk header; the second is the rate

inline constexpr std::size_t kFileHeaderSize = 128;
inline constexpr std::size_t kFrameHeaderSize = 16;
inline constexpr std::size_t kChunkHeaderSize = 6;

enum class ChunkType : std::uint16_t {
    Color256 = 4,
    DeltaFlc = 7,
    Color64 = 11,
    DeltaFli = 12,
    Black = 13,
    ByteRun = 15,
    FliCopy = 16,
    DtaBrun = 25,
    DtaCopy = 26,
    DtaLc = 27,
};

}  // namespace flicgen
